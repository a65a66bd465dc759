#!/usr/bin/env bash
# Under openbox, which places the window itself, the screen shrinks and grows back while
# barslide runs: each time its window covers exactly the new screen, which shows nothing but
# full-height bars on black, and barslide runs on until SIGTERM ends it with status 0. (On a
# bare server, and on Wayland: test_host_contract.sh's screen change.)
source "$(dirname "$0")/lib.sh" "$@"

size=1600x900 width=1600 height=900
# Polls until the screenshot shows the bars over the whole W x H screen, which can take a frame.
wait_bars() {
    local width=$1 height=$2
    bars_shown() { shoot screen && frames bars "$SCRATCH/screen.xwd" 0 0 "$width" "$height"; }
    wait_for 3000 bars_shown || fail "$3: the screen does not show the bars: $(frames bars "$SCRATCH/screen.xwd" 0 0 "$width" "$height" 2>&1)"
}

# -retro: the root shows the server's grey weave, so that a part left uncovered shows.
start_xvfb "$size" -retro
start_openbox
xrandr --newmode 800x600 40 800 840 968 1056 600 601 605 628
xrandr --addmode screen 800x600
start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
wait_bars "$width" "$height" "$size at start"
for mode in 800x600 "$size"; do
    xrandr --output screen --mode "$mode"
    wait_window_at "$PROGRAM_PID" 5000 "0 0 ${mode%x*} ${mode#*x}"
    wait_bars "${mode%x*}" "${mode#*x}" "$size to $mode"
    ! process_gone "$PROGRAM_PID" || fail "barslide ended at $mode: $(cat "$SCRATCH/program.err")"
    echo "openbox, screen now $mode: window $("$HELPERS/xprobe" window "$PROGRAM_PID"), bars at $(frames bars "$SCRATCH/screen.xwd" 0 0 "${mode%x*}" "${mode#*x}")"
done
quit_with_sigterm
echo "PASS: under openbox the window follows the screen's size and the bars fill it"
