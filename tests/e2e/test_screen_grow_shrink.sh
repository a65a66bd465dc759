#!/usr/bin/env bash
# The screen grows to 1920x1080 and shrinks back to 640x480, thirty times in quick succession,
# so that both changes often reach barslide before its next frame: it survives them all, shows
# the bars on the small screen afterwards, and SIGTERM then ends it with status 0.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1920x1080
xrandr --newmode small 10 640 640 640 640 480 480 480 480
xrandr --addmode screen small
xrandr --output screen --mode small --fb 640x480
start_program
sleep 1
for round in $(seq 30); do
    xrandr --fb 1920x1080 --output screen --mode 1920x1080
    xrandr --output screen --mode small --fb 640x480
    ! process_gone "$PROGRAM_PID" || fail "barslide ended in round $round: $(cat "$SCRATCH/program.err")"
done
wait_window_at "$PROGRAM_PID" 5000 "0 0 640 480"
bars_shown() { shoot screen && frames bars "$SCRATCH/screen.xwd" 0 0 640 480; }
wait_for 3000 bars_shown || fail "no bars on the 640x480 screen: $(frames bars "$SCRATCH/screen.xwd" 0 0 640 480 2>&1)"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/program.err")"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: thirty grow-and-shrink rounds, then the bars on the small screen and status 0 on SIGTERM"
