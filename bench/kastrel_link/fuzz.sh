#!/usr/bin/env bash
# Builds the manager link's frame-decoder libFuzzer target with clang in its own folder and runs
# it for SECONDS (60 by default). Not a test: it prints libFuzzer's figures (execs, crashes).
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
cmake --build "$build" --target kastrel_frame_fuzz
corpus=$build/kastrel_frame_fuzz_corpus
mkdir -p "$corpus"
frame() { printf '%s' "$1" | python3 -c '
import sys; p = sys.stdin.buffer.read(); sys.stdout.buffer.write(len(p).to_bytes(4, "big") + p)'; }
{ frame '{"Class":"ManagerPing"}'; frame '{"Class":"RPCUserID","UserID":7}'; } >"$corpus/seed1"
frame '{"Class":"DriverGPSChanged","DriverID":9,"DriverName":"Petras","NewLocation":{"Latitude":54.68,"Longitude":25.27,"Speed":12.3,"Quality":2}}' >"$corpus/seed2"
{ frame '{"Class":"StateRequest","StateID":5,"StateName":"a\nb","DriverName":"\u017e","NewStateID":4}'
  printf '\x80\x00\x00\x00junk'; frame '{"Class":"AssignEvent","DriverID":2,"EventID":1001,"Result":3}'; } >"$corpus/seed3"
frame '{"Class":"OwnershipRequest","DriverID":4,"OwnershipAllowed":true,"PendingOperation":2,"RequestType":1,"StateID":0}' >"$corpus/seed4"
frame '{"Class":"SetObjectCoordinatesResponse","Result":0,"ObjectName":"x","Latitude":1e-300,"Longitude":-0.0}' >"$corpus/seed5"
cd "$build"
./bin/kastrel_frame_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "$corpus" 2>&1 | grep -vE '^\[|Sending|not available yet|QDEBUG' | tail -25
