#!/usr/bin/env bash
# On weston's headless backend, with no X display: the surface shows black with the bars of one
# frame and nothing of weston's desktop, the bars move on frame by frame, and SIGTERM ends
# barslide with status 0.
source "$(dirname "$0")/lib.sh" "$@"

start_weston headless 1024x768
weston_shot "$SCRATCH/desktop.ppm" || fail "weston-screenshooter took no screenshot"
# The check below must be able to fail: weston's own desktop is not bars on black.
if frames shot "$SCRATCH/desktop.ppm" >/dev/null 2>&1; then
    fail "weston's bare desktop already passes for black with bars"
fi

start_wayland_program
first=$(frames shot "$SCRATCH/bars.ppm")
moved() { weston_shows_bars >"$SCRATCH/i" && [ "$(cat "$SCRATCH/i")" != "$first" ]; }
wait_for 5000 moved || fail "the bars did not move from i = $first"

kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS, not 0"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: the bars at i = $first, then at i = $(cat "$SCRATCH/i"), and nothing else; SIGTERM ends with 0"
