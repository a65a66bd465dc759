#!/usr/bin/env bash
# A compositor that offers presentation-time and tells of no frame presented: after a few
# frames the commits ask for frame callbacks instead, and the cadence is read from those.
source "$(dirname "$0")/lib.sh" "$@"

status=0
WAYLAND_DEBUG=client python3 "$E2E_DIR/feedbackless_compositor.py" "$BARSLIDE" 2>"$SCRATCH/program.log" || status=$?
[ "$status" -eq 0 ] || fail "barslide ended with status $status: $(grep -v '^\[' "$SCRATCH/program.log")"
asked=$(grep -c -- '-> wp_presentation@[0-9]*\.feedback(' "$SCRATCH/program.log" || true)
callbacks=$(grep -c -- '-> wl_surface@[0-9]*\.frame(' "$SCRATCH/program.log" || true)
[ "$callbacks" -ge 10 ] || fail "$asked feedback requests and $callbacks frame callbacks in 20 frames"
[ "$asked" -le 5 ] || fail "feedback asked $asked times though none was ever told"
cadence=$(python3 "$E2E_DIR/wayland_log.py" cadence "$SCRATCH/program.log") || fail "no cadence in the log"
read_from=${cadence%%$'\n'*}
[[ "$read_from" == *"frame callbacks"* ]] || fail "the cadence was not read from the frame callbacks: $read_from"
echo "PASS: $asked feedback requests, then $callbacks frame callbacks; $read_from"
