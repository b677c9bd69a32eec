# Package check shared by tools/view-example and tools/run-tests (sourced, not run).
# needpackages [--no-install-recommends] PKG...: installs the missing Debian packages when run as
# root, otherwise prints the apt-get line that would and ends the calling script with status 1.

buildpackages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    freeglut3-dev libglu1-mesa-dev libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    libpng-dev libwebp-dev libx11-dev libglm-dev libcli11-dev libtinygltf-dev nlohmann-json3-dev libimgui-dev)
testpackages=(clang-14 libclang-rt-14-dev xvfb xauth xdotool x11-apps imagemagick groff-base
    dpkg-dev file)
# the glTF exports are opened in Blender too; what it recommends is not needed for that
blenderpackages=(blender python3-numpy)

needpackages() {
    local missing=() p flags=()
    if [[ "${1:-}" == --no-install-recommends ]]; then
        flags=("$1")
        shift
    fi
    for p in "$@"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]]; then
            missing+=("$p")
        fi
    done
    ((${#missing[@]} == 0)) && return 0
    if [[ "$(id -u)" != 0 ]]; then
        echo "Missing packages; install them with:" >&2
        echo "sudo apt-get install ${flags[*]}${flags[*]:+ }${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update </dev/null
    apt-get install -y "${flags[@]}" "${missing[@]}" </dev/null
}

# installvalidator FOLDER: the Khronos glTF validator at the version that
# tools/validator/package-lock.json pins, into FOLDER/validator for the export tests. Node.js
# and npm come from Debian's packages unless the machine has them on PATH already.
installvalidator() {
    local dir="$root/$1/validator"
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        needpackages nodejs npm
    fi
    mkdir -p "$dir"
    cp "$root"/tools/validator/{package.json,package-lock.json,validate.js} "$dir"/
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error </dev/null)
}

# configure FOLDER CMAKE-ARGS...: configures a Ninja build of the source tree into FOLDER
configure() {
    local dir="$1"
    shift
    cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
}
