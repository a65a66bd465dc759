#!/usr/bin/env bash
# A request to quit from outside (SIGTERM, SIGINT, the window manager's close) ends barslide
# with status 0 within a second.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480

for request in TERM INT close; do
    start_damage_recorder "$SCRATCH/damage-$request.log"
    start_program
    # Asked once the animation runs, so that the time measured is the quit's alone.
    wait_first_band "$SCRATCH/damage-$request.log" 640 480
    if [ "$request" = close ]; then
        "$HELPERS/xprobe" close "$PROGRAM_PID" || fail "could not send the window manager's close"
    else
        kill -"$request" "$PROGRAM_PID"
    fi
    wait_exit "$PROGRAM_PID" 10000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$request: exit status $EXIT_STATUS, wanted 0"
    [ "$ELAPSED_MS" -le 1000 ] || fail "$request: ended after $ELAPSED_MS ms, wanted within 1000"
    echo "$request: status 0 after $ELAPSED_MS ms"
done
echo "PASS: every quit request ends barslide with status 0 within a second"
