#!/usr/bin/env bash
# A compositor that never releases a buffer: frames go on all the same, each drawing into a
# buffer the compositor was never given or that the client let go of, and no buffer the
# compositor holds is written. The compositor checks every held buffer's pixels after each
# commit; its own time limit (20 s) is what would end a client that waits for ever.
source "$(dirname "$0")/lib.sh" "$@"

# The first frames are of the start-up's pictures; then the port's three copies, a fourth after
# the first wait, and fresh ones in place of the longest held.
status=0
summary=$(python3 "$E2E_DIR/hoarding_compositor.py" 9 "$BARSLIDE" 2>"$SCRATCH/program.err") || status=$?
[ "$status" -ne 3 ] || fail "$(cat "$SCRATCH/program.err")"
[ "$status" -ne 124 ] || fail "the frames stopped once every buffer was held"
[ "$status" -eq 0 ] || fail "barslide ended with status $status: $(cat "$SCRATCH/program.err")"
[[ "$summary" =~ ([0-9]+)\ buffers,\ ([0-9]+)\ destroyed ]] || fail "no summary: $summary"
# Past four held copies a buffer is let go of for each fresh one: copies stay bounded.
[ "${BASH_REMATCH[2]}" -ge 1 ] || fail "the held buffers were never let go of: $summary"
echo "PASS: $summary"
