# Imports glTF files into an empty Blender, one after the other, and prints the triangles of
# each one's meshes: "FILE: N triangles". Run headless:
#   blender -b --factory-startup --python blendertriangles.py -- FILE...
import sys

import numpy

numpy.bool = bool  # Debian 12's glTF importer still uses the alias that its numpy dropped

import bpy

for path in sys.argv[sys.argv.index("--") + 1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    triangles = 0
    for obj in bpy.context.scene.objects:
        if obj.type == "MESH":
            obj.data.calc_loop_triangles()
            triangles += len(obj.data.loop_triangles)
    print(f"{path}: {triangles} triangles", flush=True)
