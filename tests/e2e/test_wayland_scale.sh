#!/usr/bin/env bash
# On weston's headless backend with an output at scale 2 (1024x768 on its desktop, 2048x1536
# pixels): every buffer barslide commits is at the output's pixels, 2048x1536, with buffer
# scale 2, and SIGTERM ends it with status 0.
source "$(dirname "$0")/lib.sh" "$@"

start_weston headless 1024x768 --scale=2
env -u DISPLAY --default-signal=INT WAYLAND_DEBUG=client "$BARSLIDE" >"$SCRATCH/program.out" 2>"$SCRATCH/program.log" &
PROGRAM_PID=$!
# A first frame and a few of the animation's.
commits() { [ "$(grep -c 'wl_surface@[0-9]*\.commit()' "$SCRATCH/program.log")" -ge 10 ]; }
wait_for 15000 commits || fail "barslide committed no 10 frames within 15 s: $(grep -v '^\[' "$SCRATCH/program.log")"

kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS, not 0"
said=$(grep -v '^\[' "$SCRATCH/program.log" || true)
[ -z "$said" ] || fail "barslide wrote to stderr: $said"
shown=$(python3 "$E2E_DIR/wayland_log.py" buffers "$SCRATCH/program.log")
[ -n "$shown" ] || fail "barslide committed no buffer"
others=$(grep -v '^2048x1536 buffer scale 2:' <<<"$shown" || true)
[ -z "$others" ] || fail "commits not at 2048x1536, buffer scale 2: $others"
echo "PASS: every commit at the output's pixels ($shown); SIGTERM ends with 0"
