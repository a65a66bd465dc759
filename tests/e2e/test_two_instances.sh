#!/usr/bin/env bash
# Two barslides on one screen with no window manager: Ctrl+Q, sent as a keyboard sends it,
# quits the one started last, whose window is in front, and not the other; the next Ctrl+Q
# reaches the first and quits it. Both with status 0.
source "$(dirname "$0")/lib.sh" "$@"

CONTROL=37 Q_KEY=24
start_xvfb 640x480
start_damage_recorder "$SCRATCH/damage.log"
declare -A pids
start_program first
pids[first]=$PROGRAM_PID
wait_first_band "$SCRATCH/damage.log" 640 480
from=$(wc -l <"$SCRATCH/damage.log")
start_program second
pids[second]=$PROGRAM_PID
CLEANUP_PIDS+=("${pids[first]}")
wait_first_band "$SCRATCH/damage.log" 640 480 "$from"

for quitting in second first; do
    "$HELPERS/xprobe" keys $CONTROL $Q_KEY
    wait_exit "${pids[$quitting]}" 5000
    [ "$EXIT_STATUS" -eq 0 ] || fail "Ctrl+Q ended the $quitting with status $EXIT_STATUS: $(cat "$SCRATCH/$quitting.err")"
    [ ! -s "$SCRATCH/$quitting.err" ] || fail "the $quitting wrote to stderr: $(cat "$SCRATCH/$quitting.err")"
    if [ "$quitting" = second ]; then
        sleep 0.3
        ! process_gone "${pids[first]}" || fail "Ctrl+Q ended the first as well: $(cat "$SCRATCH/first.err")"
    fi
    echo "Ctrl+Q quit the $quitting with status 0"
done
PROGRAM_PID=
echo "PASS: Ctrl+Q quits the front barslide, then the one behind"
