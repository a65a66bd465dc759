#!/usr/bin/env bash
# What reaches the screen, as the X server's DAMAGE extension sees it: the window's map (its
# black background, the whole screen) and nothing else whole, then one frame's band at a time,
# in the model's order, about twenty a second. The 640-pixel screen makes the bars turn at both
# edges within three seconds. Under a window manager (openbox) too: the window is on the
# screen before the first frame, whose band is not lost, and the manager's map, which exposes
# the window, needs nothing presented again, neither before the bands nor among them.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480 FRAMES=70
for manager in bare openbox; do
    start_xvfb ${WIDTH}x${HEIGHT}
    [ "$manager" = openbox ] && start_openbox
    start_damage_recorder "$SCRATCH/damage.log"
    start_program
    # Start-up's few updates, then the frames: generous bound for a busy machine.
    enough() { [ "$(wc -l <"$SCRATCH/damage.log")" -ge $((8 * FRAMES + 10)) ]; }  # a frame updates up to 8 strips
    wait_for 30000 enough || { cat "$SCRATCH/damage.log" "$SCRATCH/program.err" /proc/$PROGRAM_PID/wchan >&2; fail "$manager: only $(wc -l <"$SCRATCH/damage.log") screen updates in 30 s"; }
    end_process "${CLEANUP_PIDS[-1]}"
    frames bands "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || {
        head -n 20 "$SCRATCH/damage.log" >&2
        fail "$manager: the screen updates are not the model's bands"
    }
    end_process "$PROGRAM_PID"
    PROGRAM_PID=
    for pid in "${CLEANUP_PIDS[@]}"; do end_process "$pid"; done
    CLEANUP_PIDS=()
    stop_server
done
echo "PASS"
