#!/usr/bin/env bash
# Started with its standard streams closed, barslide starts all the same, puts its frames on
# the screen, and SIGTERM ends it with status 0: whatever takes the lowest free descriptors (the
# X connection, say) is not mistaken for a stream.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
for closed in "2>&-" "<&- >&-" "<&- >&- 2>&-"; do
    start_damage_recorder "$SCRATCH/damage.log"
    eval "env --default-signal=INT \"\$BARSLIDE\" $closed &"
    PROGRAM_PID=$!
    wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" || fail "$closed: barslide showed no window within 15 s"
    wait_first_band "$SCRATCH/damage.log" 640 480
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$closed: SIGTERM ended barslide with status $EXIT_STATUS, wanted 0"
    echo "$closed: frames shown, status 0 on SIGTERM"
    end_process "${CLEANUP_PIDS[-1]}"
done
echo "PASS: barslide runs with its standard streams closed"
