#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window smoke test need
# (the race server's libraries and PostgreSQL, for its tests, among them), and fetches
# Bullet's Debian source package, which the build compiles (cmake/Bullet.cmake).
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format dpkg-dev xz-utils
    libsdl2-dev libglm-dev nlohmann-json3-dev libfmt-dev libstb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcpp-httplib-dev libssl-dev openssl zlib1g-dev libbrotli-dev libsqlite3-dev libpq-dev postgresql
    fonts-dejavu-core libgl1-mesa-dri libegl1
    xvfb xauth xdotool x11-apps imagemagick sox python3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    bash "$(dirname "$0")/debian-source.sh" bullet >/dev/null
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
else
    echo "install-deps: need root to install packages. Run:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
bash "$(dirname "$0")/debian-source.sh" bullet >/dev/null
