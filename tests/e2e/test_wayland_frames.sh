#!/usr/bin/env bash
# Once the animation runs on weston, barslide's own code allocates nothing (the client meter
# counts allocations by the caller, libwayland's own apart), and SIGTERM ends it with status 0.
# (What each commit damages: test_host_contract.sh's frames row.)
source "$(dirname "$0")/lib.sh" "$@"

FRAMES=70
start_display wayland 640x480
WAYLAND_DEBUG=client CLIENT_METER_AFTER_MS=1000 CLIENT_METER_LOG=$SCRATCH/meter.log \
    LD_PRELOAD=$HELPERS/client_meter.so env -u DISPLAY "$BARSLIDE" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
# Frames enough that the meter, which counts from a second after start, sees the animation.
enough() { [ "$(frames_presented)" -ge $((FRAMES + 5)) ]; }
wait_for 30000 enough || fail "only $(frames_presented) damaged areas in 30 s"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS"
read -r _ seconds _ ours _ libraries _ copied <"$SCRATCH/meter.log" || fail "the client meter wrote nothing"
[ "$ours" -eq 0 ] || fail "barslide's code allocated $ours times in the last $seconds s"
echo "PASS: no allocation of ours in $seconds s ($libraries by libraries); $copied bytes copied meanwhile"
