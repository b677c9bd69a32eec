# Imports each glTF file into an empty Blender and exports it again with the exporter's
# defaults, as a user who opened a tavrik export and saved it would: IN OUT IN OUT ... Run
# headless:
#   blender -b --factory-startup --python blenderreexport.py -- IN.glb OUT.glb ...
import sys

import numpy

numpy.bool = bool  # Debian 12's glTF importer still uses the alias that its numpy dropped

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
for source, target in zip(args[0::2], args[1::2]):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30  # the importer turns key times into frames at this rate
    bpy.ops.import_scene.gltf(filepath=source)
    bpy.ops.export_scene.gltf(filepath=target)
    print(f"{target}: written", flush=True)
