#!/usr/bin/env bash
# The screen shrinks and grows back while barslide runs: each time its window covers exactly
# the new screen, which shows nothing but full-height bars on black, and barslide runs on until
# SIGTERM ends it with status 0. On a bare server, and under openbox, which places the window
# itself.
source "$(dirname "$0")/lib.sh" "$@"

# Polls until the screenshot shows the bars over the whole W x H screen, which can take a frame.
wait_bars() {
    local width=$1 height=$2
    bars_shown() { shoot screen && frames bars "$SCRATCH/screen.xwd" 0 0 "$width" "$height"; }
    wait_for 3000 bars_shown || fail "$3: the screen does not show the bars: $(frames bars "$SCRATCH/screen.xwd" 0 0 "$width" "$height" 2>&1)"
}

for setup in "1024x768 bare" "1600x900 openbox"; do
    read -r size manager <<<"$setup"
    width=${size%x*} height=${size#*x}
    # -retro: the root shows the server's grey weave, so that a part left uncovered shows.
    start_xvfb "$size" -retro
    [ "$manager" = openbox ] && start_openbox
    xrandr --newmode 800x600 40 800 840 968 1056 600 601 605 628
    xrandr --addmode screen 800x600
    start_program
    wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
    wait_bars "$width" "$height" "$manager, $size at start"
    for mode in 800x600 "$size"; do
        xrandr --output screen --mode "$mode"
        wait_window_at "$PROGRAM_PID" 5000 "0 0 ${mode%x*} ${mode#*x}"
        wait_bars "${mode%x*}" "${mode#*x}" "$manager, $size to $mode"
        ! process_gone "$PROGRAM_PID" || fail "$manager: barslide ended at $mode: $(cat "$SCRATCH/program.err")"
        echo "$manager, screen now $mode: window $("$HELPERS/xprobe" window "$PROGRAM_PID"), bars at $(frames bars "$SCRATCH/screen.xwd" 0 0 "${mode%x*}" "${mode#*x}")"
    done
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$manager: SIGTERM ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/program.err")"
    [ ! -s "$SCRATCH/program.err" ] || fail "$manager: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
    for pid in "${CLEANUP_PIDS[@]}"; do end_process "$pid"; done
    CLEANUP_PIDS=()
    stop_server
done
echo "PASS: the window follows the screen's size and the bars fill it"
