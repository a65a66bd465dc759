#!/usr/bin/env bash
# On weston's X11 backend inside Xvfb: Ctrl+Q and the Quit Now command's Ctrl+. end barslide
# with status 0; weston going away ends it with status 1 and one line, within a second.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
for request in ctrl+q ctrl+period compositor-gone; do
    start_weston x11 640x480
    weston_window=$(xdotool search --sync --class "Weston Compositor" | sed -n 1p)
    xdotool mousemove 10 10 windowfocus --sync "$weston_window"
    start_wayland_program
    if [ "$request" = compositor-gone ]; then
        kill -KILL "$WESTON_PID"
        wanted=1
    else
        xdotool key "$request"
        wanted=0
    fi
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$request" != compositor-gone ] || wait "$WESTON_PID" 2>/dev/null || true
    [ "$EXIT_STATUS" -eq "$wanted" ] || fail "$request: exit status $EXIT_STATUS, wanted $wanted"
    [ "$ELAPSED_MS" -le 1000 ] || fail "$request: ended after $ELAPSED_MS ms, wanted within 1000"
    lines=$(wc -l <"$SCRATCH/program.err")
    if [ "$wanted" -eq 1 ]; then
        [ "$lines" -eq 1 ] && grep -q "lost the connection to the Wayland compositor" "$SCRATCH/program.err" ||
            fail "$request: stderr is not the one line wanted: $(cat "$SCRATCH/program.err")"
    else
        [ "$lines" -eq 0 ] || fail "$request: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
    fi
    echo "$request: status $EXIT_STATUS after $ELAPSED_MS ms $(cat "$SCRATCH/program.err")"
    end_process "$WESTON_PID"
    rm -rf "$XDG_RUNTIME_DIR"
done
echo "PASS: Ctrl+Q and Ctrl+. end barslide with 0, the compositor's end with 1 and one line"
