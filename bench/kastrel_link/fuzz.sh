#!/usr/bin/env bash
# Builds the manager link's frame-decoder libFuzzer target with clang in its own folder and runs
# it for SECONDS (60 by default). Not a test: it prints libFuzzer's figures (execs, crashes).
set -euo pipefail
source "$(dirname "$0")/../fuzz-build.sh" kastrel_frame_fuzz "$@"
frame() { printf '%s' "$1" | python3 -c '
import sys; p = sys.stdin.buffer.read(); sys.stdout.buffer.write(len(p).to_bytes(4, "big") + p)'; }
{ frame '{"Class":"ManagerPing"}'; frame '{"Class":"RPCUserID","UserID":7}'; } >"$corpus/seed1"
frame '{"Class":"DriverGPSChanged","DriverID":9,"DriverName":"Petras","NewLocation":{"Latitude":54.68,"Longitude":25.27,"Speed":12.3,"Quality":2}}' >"$corpus/seed2"
{ frame '{"Class":"StateRequest","StateID":5,"StateName":"a\nb","DriverName":"\u017e","NewStateID":4}'
  printf '\x80\x00\x00\x00junk'; frame '{"Class":"AssignEvent","DriverID":2,"EventID":1001,"Result":3}'; } >"$corpus/seed3"
frame '{"Class":"OwnershipRequest","DriverID":4,"OwnershipAllowed":true,"PendingOperation":2,"RequestType":1,"StateID":0}' >"$corpus/seed4"
frame '{"Class":"SetObjectCoordinatesResponse","Result":0,"ObjectName":"x","Latitude":1e-300,"Longitude":-0.0}' >"$corpus/seed5"
run_fuzzer -max_len=4096
