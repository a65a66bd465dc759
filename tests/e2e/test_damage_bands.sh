#!/usr/bin/env bash
# Under a window manager (openbox), what reaches the screen as the X server's DAMAGE extension
# sees it is still the window's map and then one frame's band at a time, in the model's order,
# about twenty a second: the window is on the screen before the first frame, whose band is not
# lost, and the manager's map, which exposes the window, needs nothing presented again, neither
# before the bands nor among them. (On a bare server, and on Wayland: test_host_contract.sh.)
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480 FRAMES=70
start_xvfb ${WIDTH}x${HEIGHT}
start_openbox
start_damage_recorder "$SCRATCH/damage.log"
start_program
# Start-up's few updates, then the frames: generous bound for a busy machine.
enough() { [ "$(count_frames "$SCRATCH/damage.log")" -ge $((FRAMES + 10)) ]; }
wait_for 30000 enough || { cat "$SCRATCH/damage.log" "$SCRATCH/program.err" /proc/$PROGRAM_PID/wchan >&2; fail "only $(count_frames "$SCRATCH/damage.log") frames in 30 s"; }
end_process "${CLEANUP_PIDS[-1]}"
frames bands "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || {
    head -n 20 "$SCRATCH/damage.log" >&2
    fail "under openbox, the screen updates are not the model's bands"
}
echo "PASS"
