#!/usr/bin/env bash
# On a compositor that prefers scale 1.5 for the window (wp_fractional_scale_v1, with
# wp_viewporter): every buffer barslide commits for its 800x600 window is at the exact device
# size, 1200x900, at buffer scale 1 with the viewport's destination 800x600; when the
# compositor prefers scale 2 instead, the buffers are 1600x1200. SIGTERM ends it with status 0.
source "$(dirname "$0")/lib.sh" "$@"

unset DISPLAY
export BARSLIDE_BACKEND=wayland
status=0
WAYLAND_DEBUG=client python3 "$E2E_DIR/fractional_compositor.py" "$BARSLIDE" 2>"$SCRATCH/program.log" || status=$?
[ "$status" -eq 0 ] || fail "barslide ended with status $status: $(grep -v '^\[' "$SCRATCH/program.log")"
said=$(grep -v '^\[' "$SCRATCH/program.log" || true)
[ -z "$said" ] || fail "barslide wrote to stderr: $said"
shown=$(python3 "$E2E_DIR/wayland_log.py" buffers "$SCRATCH/program.log")
# A frame or two already on its way when the scale changes is of the scale before.
kinds=$(sed 's/: [0-9]*$//' <<<"$shown")
expected="1200x900 buffer scale 1 viewport 800x600
1600x1200 buffer scale 1 viewport 800x600"
[ "$kinds" = "$expected" ] || fail "commits were, in order first seen,
$shown
not
$expected"
echo "PASS: at 1.5 and then 2, every commit at the device size with the viewport at 800x600"
