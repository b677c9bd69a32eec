# Blender's side of tools/gltf-picture.sh: imports a glTF file into an empty scene, frames
# what it draws with a camera from the front, a little left and above, lights it with a sun and a
# pale sky, and renders it with Cycles:
#   blender -b --factory-startup --python tools/gltf-picture.py -- IN.glb OUT.png
import math
import sys

import numpy

numpy.bool = bool  # Debian 12's glTF importer still uses the alias that its numpy dropped

import bpy
from mathutils import Vector

source, picture = sys.argv[sys.argv.index("--") + 1:][:2]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=source)
scene = bpy.context.scene

# the box of every drawn vertex, skins applied
low, high = Vector((math.inf,) * 3), Vector((-math.inf,) * 3)
depsgraph = bpy.context.evaluated_depsgraph_get()
for obj in scene.objects:
    if obj.type != "MESH":
        continue
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    for v in mesh.vertices:
        p = evaluated.matrix_world @ v.co
        low = Vector(map(min, low, p))
        high = Vector(map(max, high, p))
    evaluated.to_mesh_clear()
centre, size = (low + high) / 2, (high - low).length

camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
scene.collection.objects.link(camera)
scene.camera = camera
camera.location = centre + size * Vector((-0.3, -0.95, 0.5))
camera.rotation_euler = (centre - camera.location).to_track_quat("-Z", "Y").to_euler()
camera.data.lens = 40

sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", "SUN"))
sun.data.energy = 3
sun.rotation_euler = (math.radians(45), 0, math.radians(35))
scene.collection.objects.link(sun)
scene.world = bpy.data.worlds.new("sky")
scene.world.use_nodes = True
background = scene.world.node_tree.nodes["Background"]
background.inputs[0].default_value = (0.55, 0.65, 0.8, 1)
background.inputs[1].default_value = 0.9

scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 64
scene.cycles.use_denoising = False  # Debian's Blender is built without a denoiser
scene.render.resolution_x, scene.render.resolution_y = 480, 360
scene.render.film_transparent = False
scene.render.filepath = picture
bpy.ops.render.render(write_still=True)
