#!/usr/bin/env bash
# Build TrakeyeGUI and start it, together with a virtual camera when one is built.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
. "$top/tools/setup.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "error: no display found (DISPLAY and WAYLAND_DISPLAY are unset); TrakeyeGUI needs a window system." >&2
    echo "hint: on a machine without a screen, run it under Xvfb: xvfb-run ./run.sh" >&2
    exit 1
fi

install_packages
build_project

sim_pid=""
if [ -x "$top/build/sim/trakeye-sim" ]; then
    "$top/build/sim/trakeye-sim" --pace real </dev/null &
    sim_pid=$!
    trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null' EXIT
fi

"$top/build/app/trakeye-gui" "$@"
