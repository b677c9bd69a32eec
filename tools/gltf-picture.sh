#!/bin/bash
# Makes docs/gltf-blender.png: builds tavrik-gltf, exports examples/example.tavrik and renders
# the export in Blender, headless (Debian's blender and python3-numpy).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
needpackages "${buildpackages[@]}" blender python3-numpy
configure build -DCMAKE_CXX_FLAGS=-Werror
ninja -C "$root/build" tavrik-gltf
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$root/build/tavrik-gltf" "$root/examples/example.tavrik" "$work/example.glb"
# Blender takes its Python from the python3 on PATH: Debian's own
PATH=/usr/bin:/bin blender -b --factory-startup --python "$root/tools/gltf-picture.py" -- \
    "$work/example.glb" "$work/picture.png" >/dev/null
cp "$work/picture.png" "$root/docs/gltf-blender.png"
echo "wrote docs/gltf-blender.png"
