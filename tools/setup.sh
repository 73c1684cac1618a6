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

# The whole project under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
build_sanitized() {
    cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTRAKEYE_SANITIZE=ON >/dev/null
    cmake --build "$top/build-asan" -j"$(nproc)"
}

# The fuzzers (fuzz/): their own build with clang, libFuzzer and the sanitizers, each run for a
# bounded number of inputs from a fixed seed over its seed corpus; a finding fails the run. New
# inputs go to build-fuzz/corpus-NAME, never into the repository's corpora. TRAKEYE_FUZZ_RUNS
# sets the reply fuzzer's count (60,000); the file readers' fuzzers run fewer, as each of their
# inputs is written to a file and read by several readers (a few seconds each).
run_fuzzer() {
    local runs="${TRAKEYE_FUZZ_RUNS:-60000}"
    cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAKEYE_FUZZ=ON \
        -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$top/build-fuzz" -j"$(nproc)" >/dev/null
    local entry fuzzer seeds count
    for entry in "reply:$runs" recording:20000 session:30000 profile:20000; do
        fuzzer=${entry%%:*}; count=${entry#*:}; seeds="$top/fuzz/corpus-$fuzzer"
        [ "$fuzzer" = reply ] && seeds="$top/fuzz/corpus"
        mkdir -p "$top/build-fuzz/corpus-$fuzzer"
        echo "${fuzzer^} fuzzer: $count inputs, seed 1"
        "$top/build-fuzz/fuzz/${fuzzer}_fuzzer" -runs="$count" -seed=1 -max_len=16384 -max_total_time=40 \
            -print_final_stats=1 -artifact_prefix="$top/build-fuzz/$fuzzer-" \
            "$top/build-fuzz/corpus-$fuzzer" "$seeds" 2>"$top/build-fuzz/$fuzzer-fuzz.log" \
            || { tail -40 "$top/build-fuzz/$fuzzer-fuzz.log" >&2
                 echo "error: the $fuzzer fuzzer found a fault (build-fuzz/$fuzzer-fuzz.log)" >&2; return 1; }
        grep -E '^Done|stat::number_of_executed_units' "$top/build-fuzz/$fuzzer-fuzz.log" | head -2
    done
}
