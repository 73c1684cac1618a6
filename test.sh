#!/usr/bin/env bash
# Build TrakeyeGUI and run the whole test suite headless through ctest.
# ./test.sh --sanitize runs it instead on a build under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); any finding fails the test it shows in.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
. "$top/tools/setup.sh"

install_packages
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
if [ "${1:-}" = "--sanitize" ]; then
    shift
    build_sanitized
    # Undefined behaviour ends the program as a memory error does, so no finding passes unseen.
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    cd "$top/build-asan"
    exec ctest --output-on-failure -j"$jobs" "$@"
fi
build_project
cd "$top/build"
ctest --output-on-failure -j"$jobs" "$@"
# The whole suite (no ctest arguments) also runs the reply fuzzer for a bounded number of inputs.
if [ $# -eq 0 ]; then
    run_fuzzer
fi
