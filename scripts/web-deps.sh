#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten, chromium, npm) and builds the
# libraries the web build links, SDL2 and fmt, for WebAssembly from Debian's own
# source packages (Bullet's the build compiles itself, as natively: cmake/Bullet.cmake,
# from the source that scripts/debian-source.sh fetches). Emscripten's ports
# download from outside the archive, so they are not used.
#
# Results, cached under build/webdeps (a second run does nothing):
#   lib/libSDL2.a lib/libfmt.a
#   include/SDL2  include/sys   (sys: links to Debian's header-only libraries)
#   emenv.sh      (sourced before emcc/em++ runs: python, node and its module path)
# Env: JOBS (default nproc), FORCE=1 rebuilds the libraries, WEBDEPS (another prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
PREFIX=${WEBDEPS:-$PWD/build/webdeps}
mkdir -p "$PREFIX"
PREFIX=$(cd "$PREFIX" && pwd)
WORK=$PREFIX/work
JOBS=${JOBS:-$(nproc)}
FORCE=${FORCE:-0}

now() { date +%s.%N; }
T0=$(now)
say_time() { awk -v n="$1" -v a="$(now)" -v b="$2" 'BEGIN { printf "web-deps: %-22s %6.1f s\n", n, a - b }'; }

# ---- packages (only what is missing)
packages=(emscripten dpkg-dev xz-utils ca-certificates chromium fonttools brotli)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some node packages; Debian's own is a separate package.
command -v npm >/dev/null 2>&1 || missing+=(npm)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "web-deps: need root for: $*" >&2
        exit 1
    fi
}

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    t=$(now)
    echo "web-deps: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    say_time "apt install" "$t"
fi

libs=(libSDL2 libfmt)
# How the libraries are compiled; a cache made another way is built again.
# SDL without the software blitters, surfaces' RLE, YUV and the 2D renderer's
# software fallback (the game draws with its own WebGL renderer and never
# blits), and without joysticks and sensors (the game reads touch, mouse and
# keys): less for the page's first visit to download. -O2, as the frames and
# a stage load run SDL's events and fmt's formatting.
SDL_FLAGS="-O2 -DNDEBUG -Iinclude -Isrc -fno-strict-aliasing -DSDL_LEAN_AND_MEAN=1 -DSDL_JOYSTICK_DISABLED=1 -DSDL_SENSOR_DISABLED=1"
FMT_FLAGS="-O2 -DNDEBUG -std=c++20"
stamp="SDL2: $SDL_FLAGS; fmt: $FMT_FLAGS"
have_libs() {
    local l
    for l in "${libs[@]}"; do [ -s "$PREFIX/lib/$l.a" ] || return 1; done
    [ -s "$PREFIX/include/SDL2/SDL.h" ] && [ -s "$PREFIX/emenv.sh" ] &&
        [ "$(cat "$PREFIX/lib/flags.txt" 2>/dev/null)" = "$stamp" ]
}
# Bullet's source, for the build itself (cmake/Bullet.cmake).
bash scripts/debian-source.sh bullet >/dev/null
if [ "$FORCE" != 1 ] && have_libs; then
    exit 0
fi

# ---- emscripten's environment. Debian's emcc runs "${EMSDK_PYTHON:-python3}";
# its JS optimiser needs Debian's acorn (NODE_PATH); emscripten 3.1.6 takes node's
# fetch for file paths, so its own node runs go without it.
mkdir -p "$PREFIX/bin" "$PREFIX/lib" "$PREFIX/include" "$WORK"
cat >"$PREFIX/bin/node-nofetch" <<'EOF'
#!/bin/sh
exec node --no-experimental-fetch "$@"
EOF
chmod +x "$PREFIX/bin/node-nofetch"
cat >"$PREFIX/emenv.sh" <<'EOF'
# Sourced before emcc/em++ runs (written by scripts/web-deps.sh).
_qv_webdeps=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")" && pwd)
export EMSDK_PYTHON=/usr/bin/python3
export NODE_PATH=/usr/share/nodejs
export EM_NODE_JS="$_qv_webdeps/bin/node-nofetch"
unset _qv_webdeps
EOF
# shellcheck disable=SC1091
source "$PREFIX/emenv.sh"

# Header-only libraries from Debian, without the rest of /usr/include (whose glibc
# headers must not come before emscripten's libc).
mkdir -p "$PREFIX/include/sys"
for d in fmt glm nlohmann stb; do ln -sfn "/usr/include/$d" "$PREFIX/include/sys/$d"; done

# ---- sources: Debian's source packages, unpacked under $WORK.
fetch_source() { # package -> extracted folder
    bash scripts/debian-source.sh "$1" "$WORK"
}
# compile_into ARCHIVE "FLAGS" SOURCES...: one emcc per file, JOBS at a time.
compile_into() {
    local archive=$1 flags=$2 objdir
    shift 2
    # Objects and archive of this run only: a second run at the same time (two
    # worktrees sharing one cache) builds beside it.
    objdir=$(mktemp -d "$WORK/obj-$(basename "$archive" .a).XXXXXX")
    printf '%s\n' "$@" | xargs -P "$JOBS" -I{} sh -c '
        src=$1; out=$2; flags=$3
        case $src in *.c) cc=emcc ;; *) cc=em++ ;; esac
        $cc $flags -c "$src" -o "$out/$(printf %s "$src" | tr / _).o" || { echo "FAILED: $src" >&2; exit 255; }
    ' _ {} "$objdir" "$flags"
    # The new archive replaces the old one in one step (a build linking it
    # meanwhile sees one or the other).
    emar rcs "$archive.$$.tmp" "$objdir"/*.o
    mv -f "$archive.$$.tmp" "$archive"
    rm -rf "$objdir"
}

# ---- SDL2: the files SDL's own build takes for emscripten (WebGL video, WebAudio,
# browser events), without its slow CMake configure.
t=$(now)
src=$(fetch_source libsdl2)
(
    cd "$src"
    mapfile -t files < <(ls \
        src/*.c src/atomic/*.c src/audio/*.c src/cpuinfo/*.c src/dynapi/*.c \
        src/events/*.c src/file/*.c src/joystick/*.c src/haptic/*.c src/hidapi/*.c \
        src/libm/*.c src/locale/*.c src/misc/*.c src/power/*.c src/render/*.c \
        src/render/*/*.c src/sensor/*.c src/stdlib/*.c src/thread/*.c src/timer/*.c \
        src/video/*.c src/video/yuv2rgb/*.c \
        src/audio/emscripten/*.c src/audio/disk/*.c src/audio/dummy/*.c \
        src/joystick/emscripten/*.c src/haptic/dummy/*.c src/sensor/dummy/*.c \
        src/loadso/dlopen/*.c src/thread/generic/*.c src/timer/unix/*.c \
        src/video/emscripten/*.c src/power/emscripten/*.c \
        src/filesystem/emscripten/*.c src/locale/emscripten/*.c src/misc/emscripten/*.c)
    compile_into "$PREFIX/lib/libSDL2.a" "$SDL_FLAGS" "${files[@]}"
    # The headers, where they differ (a build compiling meanwhile keeps its own).
    mkdir -p "$PREFIX/include/SDL2"
    for h in include/*.h; do
        cmp -s "$h" "$PREFIX/include/SDL2/${h#include/}" || cp "$h" "$PREFIX/include/SDL2/"
    done
    cmp -s include/SDL_config_emscripten.h "$PREFIX/include/SDL2/SDL_config.h" ||
        cp include/SDL_config_emscripten.h "$PREFIX/include/SDL2/SDL_config.h"
)
say_time "SDL2" "$t"

# ---- fmt: the compiled part of the library (its headers are Debian's /usr/include/fmt).
t=$(now)
src=$(fetch_source fmtlib)
compile_into "$PREFIX/lib/libfmt.a" "$FMT_FLAGS -isystem $PREFIX/include/sys" "$src/src/format.cc"
say_time "fmt" "$t"
echo "$stamp" >"$PREFIX/lib/flags.txt"

say_time "total" "$T0"
