#!/usr/bin/env bash
# Sourced by the fuzz.sh scripts with the libFuzzer target's name and their own arguments:
# builds the target with clang in its own folder (configured once) and sets top, seconds (the
# first argument, 60 by default), build and corpus (the target's kept corpus folder).
fuzz_target=$1
shift
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${ORVEX_FUZZ_BUILD_DIR:-$top/build-fuzz}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVEX_BUILD_FUZZ=ON -DORVEX_BUILD_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
fi
cmake --build "$build" --target "$fuzz_target"
corpus=$build/${fuzz_target}_corpus
mkdir -p "$corpus"

# Runs the target on the corpus for the given seconds with the given libFuzzer options and
# prints libFuzzer's figures without the program's own chatter.
run_fuzzer() {
    cd "$build"
    "./bin/$fuzz_target" -max_total_time="$seconds" "$@" -print_final_stats=1 "$corpus" 2>&1 |
        grep -vE '^\[|Sending|not available yet|QDEBUG' | tail -25
}
