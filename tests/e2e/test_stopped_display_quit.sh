#!/usr/bin/env bash
# A quit signal ends barslide at once with status 0, and nothing said, while its display server
# is stopped (SIGSTOP), on either host: by then the frame that comes due waits for the server
# to be done with its pixels, and nothing is waited for on the way out.
source "$(dirname "$0")/lib.sh" "$@"

# host, signal, rounds: a hang is seconds, so the bound is 100 ms; where a busy machine may take
# a round past it now and then, the best of the rounds counts, and every one must end with 0.
CASES="
x11      TERM  3
wayland  TERM  1
wayland  INT   1
wayland  HUP   1
"

# Starts barslide on HOST and stops its display server once a frame finds its pixels held.
start_and_stop() {
    if [ "$1" = x11 ]; then
        export BARSLIDE_BACKEND=x11
        unset WAYLAND_DISPLAY
        [ -n "$SERVER_PID" ] || start_xvfb 640x480
        start_program
        sleep 0.3
        DISPLAY_PID=$SERVER_PID
        kill -STOP "$DISPLAY_PID"
        # Long enough for the next frame to find its pixels held by the stopped server.
        sleep 0.2
    else
        start_weston headless 640x480
        start_wayland_program
        DISPLAY_PID=$WESTON_PID
        kill -STOP "$DISPLAY_PID"
        # Ten frames' time: the copies of the port's pixels run out after three.
        sleep 0.5
    fi
}

# From descriptor 9: what the cases run may read their standard input.
while read -r host signal rounds <&9; do
    [ -n "$host" ] || continue
    case="$host, SIG$signal with the display stopped"
    best=
    for ((round = 1; round <= rounds; round++)); do
        start_and_stop "$host"
        kill -"$signal" "$PROGRAM_PID"
        wait_exit "$PROGRAM_PID" 5000
        PROGRAM_PID=
        kill -CONT "$DISPLAY_PID"
        [ "$EXIT_STATUS" -eq 0 ] || fail "$case, round $round: exit status $EXIT_STATUS after $ELAPSED_MS ms, wanted 0"
        [ ! -s "$SCRATCH/program.err" ] || fail "$case: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
        echo "$case, round $round: status 0 after $ELAPSED_MS ms"
        if [ "$host" = wayland ]; then
            end_process "$WESTON_PID"
            WESTON_PID=
            rm -rf "$XDG_RUNTIME_DIR"
        fi
        if [ -z "$best" ] || [ "$ELAPSED_MS" -lt "$best" ]; then best=$ELAPSED_MS; fi
        [ "$best" -gt 100 ] || break
    done
    [ "$best" -le 100 ] || fail "$case: took $best ms at best, more than 100 ms"
done 9<<<"$CASES"
echo "PASS: a quit signal with the display server stopped ends barslide with 0 at once on either host"
