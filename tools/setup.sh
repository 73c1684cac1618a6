#!/usr/bin/env bash
# Shared set-up of ./run.sh and ./test.sh: install the missing Debian packages listed in
# packages.txt, then configure and build the project into build/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

missing_packages() {
    local pkg
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        case "$pkg" in \#*) continue ;; esac
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
    done < "$top/packages.txt"
}

install_packages() {
    local missing
    missing=$(missing_packages | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    echo "Installing missing packages: $missing" >&2
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "error: these Debian packages are missing and neither root nor sudo is available:" >&2
            echo "  apt-get install $missing" >&2
            exit 1
        fi
    fi
    if ! { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing; }; then
        echo "error: could not install the missing packages; install them by hand:" >&2
        echo "  apt-get install $missing" >&2
        exit 1
    fi
}

build_project() {
    local build_type="${1:-RelWithDebInfo}"
    cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
    cmake --build "$top/build" -j"$(nproc)"
}
