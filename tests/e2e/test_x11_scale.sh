#!/usr/bin/env bash
# On an X screen told to draw at scale 2 (the resources' Xft.dpi: 192, or GDK_SCALE=2), barslide's
# window still covers the monitor pixel for pixel and shows the model's bars at twice their size,
# either way, and SIGTERM ends it with status 0. When the resources go back to 96 dpi while it
# runs, it draws at scale 1 again: the bars over the whole screen, as at any scale 1 start.
source "$(dirname "$0")/lib.sh" "$@"

width=1280 height=720
start_xvfb "${width}x${height}"

quit_cleanly() {
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$1: SIGTERM ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/program.err")"
    [ ! -s "$SCRATCH/program.err" ] || fail "$1: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
}

GDK_SCALE=2 start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
doubled_bars_shown() { shoot screen && frames shot "$SCRATCH/screen.xwd" 2 >/dev/null; }
wait_for 3000 doubled_bars_shown ||
    fail "at GDK_SCALE=2 the screen shows no frame of the model at scale 2: $(frames shot "$SCRATCH/screen.xwd" 2 2>&1)"
quit_cleanly "GDK_SCALE=2"

echo "Xft.dpi: 192" | xrdb -merge
start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
wait_for 3000 doubled_bars_shown ||
    fail "at Xft.dpi 192 the screen shows no frame of the model at scale 2: $(frames shot "$SCRATCH/screen.xwd" 2 2>&1)"
echo "Xft.dpi: 96" | xrdb -merge
bars_shown() { shoot screen && frames bars "$SCRATCH/screen.xwd" 0 0 "$width" "$height"; }
wait_for 3000 bars_shown ||
    fail "back at 96 dpi the screen does not show the bars: $(frames bars "$SCRATCH/screen.xwd" 0 0 "$width" "$height" 2>&1)"
"$HELPERS/xprobe" window "$PROGRAM_PID" | grep -q " 0 0 $width $height$" || fail "the window moved at 96 dpi"
quit_cleanly "Xft.dpi 192, then 96"
echo "PASS: at scale 2 the window covers the ${width}x${height} monitor; back at 96 dpi the bars fill it"
