#!/usr/bin/env bash
# A request to quit ends barslide within a second, on either host: from outside (SIGTERM,
# SIGINT, the window manager's close) and from the keyboard (Ctrl+Q, the Quit Now command's
# Ctrl+.) with status 0 and nothing on stderr. The display going away (the X server killed or
# asked to end, weston killed) ends it with status 1 and one line that names it. Wayland runs
# on weston's X11 backend inside Xvfb, which gives weston a seat for the keys.
source "$(dirname "$0")/lib.sh" "$@"

# host, request, wanted status, within (ms), wanted stderr: - for none, else what its one line
# says. The X server's end is timed only to tell a hang from an exit.
CASES="
x11      TERM             0  1000  -
x11      INT              0  1000  -
x11      close            0  1000  -
x11      server-KILL      1  5000  lost the connection to the X server
x11      server-TERM      1  5000  lost the connection to the X server
wayland  ctrl+q           0  1000  -
wayland  ctrl+period      0  1000  -
wayland  compositor-gone  1  1000  lost the connection to the Wayland compositor
"

# Starts barslide on HOST, before REQUEST, and waits until it animates, so that the time
# measured is the quit's alone.
start_on() {
    local host=$1 request=$2
    if [ "$host" = x11 ]; then
        export BARSLIDE_BACKEND=x11
        unset WAYLAND_DISPLAY
        start_damage_recorder "$SCRATCH/damage-$request.log"
        start_program
        wait_first_band "$SCRATCH/damage-$request.log" 640 480
    else
        start_weston x11 640x480
        weston_window=$(xdotool search --sync --class "Weston Compositor" | sed -n 1p)
        xdotool mousemove 10 10 windowfocus --sync "$weston_window"
        start_wayland_program
    fi
}

ask() {
    case $1 in
    TERM | INT) kill -"$1" "$PROGRAM_PID" ;;
    server-*) kill -"${1#server-}" "$SERVER_PID" ;;
    close) "$HELPERS/xprobe" close "$PROGRAM_PID" || fail "could not send the window manager's close" ;;
    compositor-gone) kill -KILL "$WESTON_PID" ;;
    *) xdotool key "$1" ;;
    esac
}

# From descriptor 9: what the cases run may read their standard input.
while read -r host request wanted within says <&9; do
    [ -n "$host" ] || continue
    # A server for each case that ends its own.
    [ -n "$SERVER_PID" ] || start_xvfb 640x480
    start_on "$host" "$request"
    ask "$request"
    wait_exit "$PROGRAM_PID" 10000
    PROGRAM_PID=
    case="$host, $request"
    [ "$EXIT_STATUS" -eq "$wanted" ] || fail "$case: exit status $EXIT_STATUS, wanted $wanted"
    [ "$ELAPSED_MS" -le "$within" ] || fail "$case: ended after $ELAPSED_MS ms, wanted within $within"
    lines=$(wc -l <"$SCRATCH/program.err")
    if [ "$says" = - ]; then
        [ "$lines" -eq 0 ] || fail "$case: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
    else
        [ "$lines" -eq 1 ] && grep -qF "$says" "$SCRATCH/program.err" ||
            fail "$case: stderr is not the one line wanted: $(cat "$SCRATCH/program.err")"
    fi
    echo "$case: status $EXIT_STATUS after $ELAPSED_MS ms $(cat "$SCRATCH/program.err")"
    if [ "$host" = wayland ]; then
        end_process "$WESTON_PID"
        WESTON_PID=
        rm -rf "$XDG_RUNTIME_DIR"
    fi
    if [[ $request == server-* ]]; then
        for pid in "${CLEANUP_PIDS[@]}"; do end_process "$pid"; done
        CLEANUP_PIDS=()
        stop_server
    fi
done 9<<<"$CASES"
echo "PASS: every quit request ends barslide with 0 within a second on either host; the display's end with 1 and one line"
