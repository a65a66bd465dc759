#!/usr/bin/env bash
# An X server that shares no memory with its clients and tells of no monitors (as one reached
# over ssh does: no MIT-SHM, no RandR) still gets the bars on the whole screen; each frame
# sends only what changed (as fills: test_remote_fills counts them), the screen shows one
# frame exactly; SIGTERM ends the program with status 0.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=800 HEIGHT=600
start_xvfb ${WIDTH}x${HEIGHT} -extension MIT-SHM -extension RANDR
server_info=$(xdpyinfo) || fail "xdpyinfo could not read the test server"
if [[ $server_info =~ MIT-SHM|RANDR ]]; then
    fail "the test server still offers MIT-SHM or RandR"
fi

start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT
# Some thirty frames.
sleep 1.5
shoot bars
i=$(frames shot "$SCRATCH/bars.xwd") || fail "the screen is not black with the bars of one frame"
order=$(frames order "$SCRATCH/damage.log" $WIDTH $HEIGHT 10) || fail "the screen updates are not the model's frames: $order"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS, wanted 0: $(cat "$SCRATCH/program.err")"
echo "PASS: without MIT-SHM and RandR the bars show (i = $i), $order, and SIGTERM ends with 0"
