#!/usr/bin/env bash
# With no monitor active the window covers the root as it is now, not as it was when the
# program connected: after a switch to 640x480 and the only output turned off, and again after
# the root grows to 800x600 with no output on.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1920x1080
xrandr --newmode small 10 640 640 640 640 480 480 480 480
xrandr --addmode screen small
start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 1920 1080"

xrandr --output screen --mode small --fb 640x480
wait_window_at "$PROGRAM_PID" 5000 "0 0 640 480"
# xrandr then fails to shrink the root to nothing (BadValue), and the output is off all the same.
xrandr --output screen --off 2>/dev/null || true
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 0" ] || fail "a monitor is still active: $(xrandr --listmonitors)"
# Whatever the window did on the news of the output going, it must end up covering the root
# once the root changes size alone.
xrandr --fb 800x600
wait_window_at "$PROGRAM_PID" 5000 "0 0 800 600"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 3000
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after SIGTERM: $(cat "$SCRATCH/program.err")"
echo "PASS: with no monitor active the window follows the root (640x480, then 800x600)"
