#!/bin/bash
# Makes the README's pictures of the DS view: tavrik-view's window with its panel on the example
# model under a private X server, captured into docs/tavrik-view.png, and tavrik-render --ds's
# picture into docs/tavrik-render-ds.png. An optional argument names
# another model file to draw.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
model="$(realpath "${1:-$root/examples/example.tavrik}")"

if [[ "${2:-}" != --inside ]]; then
    source "$root/tools/packages.sh"
    needpackages "${buildpackages[@]}" xvfb xauth xdotool x11-apps imagemagick
    configure build
    ninja -C "$root/build" -j "$(nproc)" tavrik-view tavrik-render
    exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$model" --inside
fi

mkdir -p "$root/docs"
cd "$(dirname "$model")"
"$root/build/tavrik-view" "$(basename "$model")" </dev/null >/dev/null &
viewer=$!
trap 'kill "$viewer" 2>/dev/null || true' EXIT
win="$(timeout 20 xdotool search --sync --onlyvisible --name '^tavrik-view(: .*)?$')"
sleep 1
xwd -silent -id "$win" | convert xwd:- png:"$root/docs/tavrik-view.png"
echo "wrote $root/docs/tavrik-view.png"

"$root/build/tavrik-render" --ds --size 400x300 --roty 25 --rotx -10 --zoom 0.8 \
    "$model" "$root/docs/tavrik-render-ds.png"
echo "wrote $root/docs/tavrik-render-ds.png"
