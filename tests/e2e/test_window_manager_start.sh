#!/usr/bin/env bash
# Under a window manager (openbox) the window is on the screen before the first frame: the
# first frame's band reaches the screen, and the bands follow in the model's order from it,
# with no whole-screen update among them (the window manager's map, which exposes the window,
# is made good by the start-up's present, not by another).
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480 FRAMES=20
start_xvfb 91 ${WIDTH}x${HEIGHT}
start_openbox
start_damage_recorder "$SCRATCH/damage.log"
start_program
enough() { [ "$(wc -l <"$SCRATCH/damage.log")" -ge $((FRAMES + 10)) ]; }
wait_for 30000 enough || fail "only $(wc -l <"$SCRATCH/damage.log") screen updates in 30 s"
end_process "${CLEANUP_PIDS[-1]}"
frames bands "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || {
    head -n 8 "$SCRATCH/damage.log" >&2
    fail "under openbox the screen updates are not the model's bands from the first frame on"
}
echo "PASS"
