# Imports glTF files into an empty Blender at 30 frames a second (the DS's rate), one after the
# other, and prints the triangles of each one's meshes and the frames of each action it made:
# "FILE: N triangles", then "FILE: action NAME frames A to B". Run headless:
#   blender -b --factory-startup --python blenderimport.py -- FILE...
import sys

import numpy

numpy.bool = bool  # Debian 12's glTF importer still uses the alias that its numpy dropped

import bpy

for path in sys.argv[sys.argv.index("--") + 1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30  # the importer turns key times into frames at this rate
    bpy.ops.import_scene.gltf(filepath=path)
    triangles = 0
    for obj in bpy.context.scene.objects:
        if obj.type == "MESH":
            obj.data.calc_loop_triangles()
            triangles += len(obj.data.loop_triangles)
    print(f"{path}: {triangles} triangles", flush=True)
    for action in bpy.data.actions:
        first, last = action.frame_range
        print(f"{path}: action {action.name} frames {first:g} to {last:g}", flush=True)
