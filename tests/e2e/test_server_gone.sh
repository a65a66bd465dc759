#!/usr/bin/env bash
# The X server goes away while barslide runs, killed or asked to end: barslide notices at once,
# says so in one line on stderr and exits with status 1. Prints how long it took.
source "$(dirname "$0")/lib.sh" "$@"

for signal in KILL TERM; do
    start_xvfb 640x480
    start_damage_recorder "$SCRATCH/damage-$signal.log"
    start_program "$signal"
    wait_first_band "$SCRATCH/damage-$signal.log" 640 480
    kill -"$signal" "$SERVER_PID"
    # The bound only tells a hang from an exit; the time taken is reported, not judged.
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 1 ] || fail "server sent SIG$signal: exit status $EXIT_STATUS, wanted 1"
    lines=$(wc -l <"$SCRATCH/$signal.err")
    [ "$lines" -eq 1 ] || fail "server sent SIG$signal: $lines lines on stderr, wanted 1: $(cat "$SCRATCH/$signal.err")"
    echo "server sent SIG$signal: barslide exited with status 1 after $ELAPSED_MS ms: $(cat "$SCRATCH/$signal.err")"
    for pid in "${CLEANUP_PIDS[@]}"; do end_process "$pid"; done
    CLEANUP_PIDS=()
    stop_server
done
echo "PASS: barslide ends with status 1 and one line when the X server goes"
