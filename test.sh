#!/usr/bin/env bash
# Build TrakeyeGUI and run the whole test suite headless through ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
. "$top/tools/setup.sh"

install_packages
build_project
export QT_QPA_PLATFORM=offscreen
cd "$top/build"
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
ctest --output-on-failure -j"$jobs" "$@"
# The whole suite (no ctest arguments) also runs the reply fuzzer for a bounded number of inputs.
if [ $# -eq 0 ]; then
    run_fuzzer
fi
