# Imports glTF files into an empty Blender at 30 frames a second and prints, at each frame
# asked for, how many of the triangles its meshes draw have an area (a part hidden by a
# visibility animation is collapsed to a point): "FILE: frame F: N shown". Run headless:
#   blender -b --factory-startup --python blendershown.py -- FILE F,F,... FILE F,F,...
import sys

import numpy

numpy.bool = bool  # Debian 12's glTF importer still uses the alias that its numpy dropped

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
for path, frames in zip(args[0::2], args[1::2]):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30
    bpy.ops.import_scene.gltf(filepath=path)
    for frame in (int(f) for f in frames.split(",")):
        bpy.context.scene.frame_set(frame)
        depsgraph = bpy.context.evaluated_depsgraph_get()
        triangles = []
        for obj in bpy.context.scene.objects:
            if obj.type != "MESH":
                continue
            evaluated = obj.evaluated_get(depsgraph)
            mesh = evaluated.to_mesh()
            mesh.calc_loop_triangles()
            world = evaluated.matrix_world
            for t in mesh.loop_triangles:
                triangles.append([world @ mesh.vertices[i].co for i in t.vertices])
            evaluated.to_mesh_clear()
        size = max([1.0] + [abs(c) for t in triangles for v in t for c in v])
        shown = sum(1 for a, b, c in triangles if (b - a).cross(c - a).length > 1e-9 * size * size)
        print(f"{path}: frame {frame}: {shown} shown", flush=True)
