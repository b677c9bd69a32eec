#!/bin/bash
# Makes the README's screenshot: tavrik on the example model under a private X server, turned a
# little so that it shows its depth, captured from the window into docs/viewer.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/docs/viewer.png"

if [[ "${1:-}" != --inside ]]; then
    source "$root/tools/packages.sh"
    needpackages "${buildpackages[@]}" xvfb xauth xdotool x11-apps imagemagick
    configure build
    ninja -C "$root/build" -j "$(nproc)" tavrik
    exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" --inside
fi

cd "$root/examples"
"$root/build/tavrik" example.tavrik </dev/null >/dev/null &
viewer=$!
trap 'kill "$viewer" 2>/dev/null || true' EXIT
win="$(timeout 20 xdotool search --sync --onlyvisible --name '^tavrik$')"
sleep 1
xdotool mousemove --window "$win" 256 256 mousedown 1 \
    mousemove --window "$win" 291 281 mouseup 1
sleep 1
mkdir -p "$(dirname "$out")"
xwd -silent -id "$win" | convert xwd:- png:"$out"
echo "wrote $out"
