#!/usr/bin/env bash
# What reaches the screen, as the X server's DAMAGE extension sees it: after the start-up
# flush, one frame's band at a time, in the model's order, about twenty a second. The
# 640-pixel screen makes the bars turn at both edges within three seconds.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480 FRAMES=70
start_xvfb ${WIDTH}x${HEIGHT}
start_damage_recorder "$SCRATCH/damage.log"
start_program
# Start-up's few updates, then the frames: generous bound for a busy machine.
enough() { [ "$(wc -l <"$SCRATCH/damage.log")" -ge $((FRAMES + 10)) ]; }
wait_for 30000 enough || fail "only $(wc -l <"$SCRATCH/damage.log") screen updates in 30 s"
end_process "${CLEANUP_PIDS[0]}"
frames bands "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || {
    head -n 20 "$SCRATCH/damage.log" >&2
    fail "the screen updates are not the model's bands"
}
echo "PASS"
