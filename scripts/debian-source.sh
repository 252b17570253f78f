#!/usr/bin/env bash
# Fetches and unpacks a Debian source package once, and prints its folder.
# usage: scripts/debian-source.sh PACKAGE [DIR]   (DIR defaults to build/debian-src)
# Adds a deb-src entry for the running release when there is none: with the same
# options (Signed-By) as the binary entry for that archive, or apt refuses both.
set -euo pipefail
cd "$(dirname "$0")/.."
pkg=$1
dir=${2:-$PWD/build/debian-src}
mkdir -p "$dir"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "debian-source: need root for: $*" >&2
        exit 1
    fi
}

found() { find "$dir" -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort | head -1; }
d=$(found)
if [ -n "$d" ]; then
    echo "$d"
    exit 0
fi

command -v dpkg-source >/dev/null 2>&1 || {
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends dpkg-dev xz-utils >/dev/null
}
if ! grep -rqsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list &&
    ! grep -rqsiE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    first_sources=$(grep -lsiE '^URIs:' /etc/apt/sources.list.d/*.sources | head -n1 || true)
    if [ -n "$first_sources" ]; then
        uri=$(grep -iE '^URIs:' "$first_sources" | head -n1 | awk '{print $2}')
        signed=$(grep -iE '^Signed-By:' "$first_sources" | head -n1 || true)
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n%s\n' "$uri" "$codename" "$signed" |
            as_root tee /etc/apt/sources.list.d/quorvane-src.sources >/dev/null
    else
        line=$(grep -hsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | head -n1)
        # "deb [options] URI suite components" -> "deb-src [options] URI <codename> main"
        echo "$line" | awk -v c="$codename" '{ o = "deb-src"; i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) o = o " " $(i++); o = o " " $(i++) }
            print o, $i, c, "main" }' | as_root tee /etc/apt/sources.list.d/quorvane-src.list >/dev/null
    fi
    echo "debian-source: added a deb-src entry for $codename" >&2
    as_root apt-get update -qq
fi
(cd "$dir" && apt-get source -qq "$pkg" >/dev/null 2>&1) || (cd "$dir" && apt-get source "$pkg" >&2)
d=$(found)
[ -n "$d" ] || { echo "debian-source: apt-get source $pkg failed" >&2; exit 1; }
echo "$d"
