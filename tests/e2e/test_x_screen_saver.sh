#!/usr/bin/env bash
# The X server's own screen saver, set to start after 2 s without input, does not start while
# barslide runs for 4 s without any; once barslide has ended it starts within a few seconds.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
xset s 2 0
start_program
sleep 4
state=$("$HELPERS/xprobe" saver)
[ "$state" = off ] || fail "after 4 s of barslide without input the screen saver is $state"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS"
saver_on() { [ "$("$HELPERS/xprobe" saver)" = on ]; }
wait_for 4000 saver_on || fail "3 s after barslide ended the screen saver is still $("$HELPERS/xprobe" saver): the check above proves nothing"
echo "PASS: the screen saver was $state while barslide ran, and started after it"
