#!/usr/bin/env bash
# A program that polls for events with no time to wait still hears from outside: SIGTERM
# reaches it as the quit Apple event (status 0), where it never did when a wait whose
# deadline had passed read nothing.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
"$HELPERS/poll_probe" >"$SCRATCH/probe.out" 2>"$SCRATCH/probe.err" &
PROBE=$!
CLEANUP_PIDS+=("$PROBE")
wait_for 10000 grep -q waiting "$SCRATCH/probe.out" || fail "the probe did not start: $(cat "$SCRATCH/probe.err")"
kill -TERM "$PROBE"
wait_exit "$PROBE" 5000
[ "$EXIT_STATUS" -eq 0 ] || fail "status $EXIT_STATUS (3: no quit event in 10 s): $(cat "$SCRATCH/probe.err")"
echo "PASS: the quit request reached a loop that never waits, after $ELAPSED_MS ms"
