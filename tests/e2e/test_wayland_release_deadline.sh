#!/usr/bin/env bash
# A compositor that never releases a buffer, for 30 s: once the first buffer was held past the
# client's patience, every frame is committed all the same, each drawn into a fresh buffer, and
# no buffer the compositor holds is written; the buffers alive stay few, those let go destroyed.
# The compositor checks every held buffer's pixels after each commit.
source "$(dirname "$0")/lib.sh" "$@"

seconds=30
status=0
summary=$(python3 "$E2E_DIR/hoarding_compositor.py" "$seconds" "$BARSLIDE" 2>"$SCRATCH/program.err") || status=$?
[ "$status" -ne 3 ] || fail "$(cat "$SCRATCH/program.err")"
[ "$status" -ne 124 ] || fail "barslide did not end on SIGTERM: $summary"
[ "$status" -eq 0 ] || fail "barslide ended with status $status: $(cat "$SCRATCH/program.err")"
pattern='([0-9]+) after ([0-9]+) s, ([0-9]+) buffers, ([0-9]+) destroyed, at most ([0-9]+) alive'
[[ "$summary" =~ $pattern ]] || fail "no summary: $summary"
settled=${BASH_REMATCH[1]} settle=${BASH_REMATCH[2]} destroyed=${BASH_REMATCH[4]} alive=${BASH_REMATCH[5]}
# Two pixel buffers are shown (the port, and the picture composed at start-up), four copies
# each at most: the rest are let go of, destroyed.
((alive <= 8)) || fail "the buffers alive were not bounded: $summary"
((destroyed >= settled - 8)) || fail "the held buffers were not let go of: $summary"
# The animation's timer asks for 20 frames a second; half of them leaves room for a busy
# machine, and a client that waits its patience out for each frame gets one a second.
((settled >= (seconds - settle) * 10)) || fail "too few frames once every buffer was held: $summary"
echo "PASS: $summary"
