#!/usr/bin/env bash
# Builds the server link's libFuzzer target with clang in its own folder and runs it for
# SECONDS (60 by default). Not a test: it prints libFuzzer's figures (execs, crashes).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${ORVEX_FUZZ_BUILD_DIR:-$top/build-fuzz}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVEX_BUILD_FUZZ=ON -DORVEX_BUILD_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
fi
cmake --build "$build" --target link_fuzz
corpus=$build/link_fuzz_corpus
mkdir -p "$corpus"
printf 'Refresh0\r\nCanReadYes\r\n' >"$corpus/seed1"
printf 'ForwardEvent_a_ona_"1 - 2"_"E"_forwarding_0_5\nReloadObject_000012OK\n' >"$corpus/seed2"
printf 'ConnectedUsers_7_"a b"\nDriverAction_1_3900000000_5_a_b_c\nOCoords_{"lat":1}\n' >"$corpus/seed3"
cd "$build"
QT_QPA_PLATFORM=offscreen ./bin/link_fuzz -max_total_time="$seconds" -max_len=8192 \
    -print_final_stats=1 "$corpus" 2>&1 | grep -vE '^\[|Sending|not available yet|QDEBUG' | tail -25
