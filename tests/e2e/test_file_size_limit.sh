#!/usr/bin/env bash
# Under a limit on file sizes (ulimit -f) the pixels' memory cannot grow past it: no signal
# ends barslide for it. On X11 it runs another way (the server is sent the pixels), shows the
# bars and ends with status 0 on SIGTERM; on Wayland, where the compositor takes pixels only
# in shared memory, it says so in one line and ends with status 1.
source "$(dirname "$0")/lib.sh" "$@"

# 2000 KiB: less than one 1024x768 screen of pixels.
limited() { (ulimit -f 2000 && exec env --default-signal=INT "$@" "$BARSLIDE") >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" & }

start_xvfb 1024x768
limited
PROGRAM_PID=$!
bars_shown() { shoot screen && frames shot "$SCRATCH/screen.xwd"; }
wait_for 10000 bars_shown ||
    fail "X11 under ulimit -f 2000: no model frame: $(frames shot "$SCRATCH/screen.xwd" 2>&1); $(cat "$SCRATCH/program.err")"
quit_with_sigterm
stop_server

start_weston headless 1024x768
limited env -u DISPLAY
PROGRAM_PID=$!
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 1 ] || fail "Wayland under ulimit -f 2000: status $EXIT_STATUS, not 1: $(cat "$SCRATCH/program.err")"
[ "$(wc -l <"$SCRATCH/program.err")" -eq 1 ] && grep -q "File too large" "$SCRATCH/program.err" ||
    fail "Wayland under ulimit -f 2000 said: $(cat "$SCRATCH/program.err")"
echo "Wayland under ulimit -f 2000: $(cat "$SCRATCH/program.err")"
echo "PASS: under ulimit -f 2000, the bars on X11 and status 0 on SIGTERM; one line and status 1 on Wayland; no signal"
