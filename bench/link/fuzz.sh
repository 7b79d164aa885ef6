#!/usr/bin/env bash
# Builds the server link's libFuzzer target with clang in its own folder and runs it for
# SECONDS (60 by default). Not a test: it prints libFuzzer's figures (execs, crashes).
set -euo pipefail
source "$(dirname "$0")/../fuzz-build.sh" link_fuzz "$@"
printf 'Refresh0\r\nCanReadYes\r\n' >"$corpus/seed1"
printf 'ForwardEvent_a_ona_"1 - 2"_"E"_forwarding_0_5\nReloadObject_000012OK\n' >"$corpus/seed2"
printf 'ConnectedUsers_7_"a b"\nDriverAction_1_3900000000_5_a_b_c\nOCoords_{"lat":1}\n' >"$corpus/seed3"
QT_QPA_PLATFORM=offscreen run_fuzzer -max_len=8192
