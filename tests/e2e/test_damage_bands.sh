#!/usr/bin/env bash
# Under a window manager (openbox), what reaches the screen as the X server's DAMAGE extension
# sees it is still the window's map and then one frame's band at a time, in the model's order,
# about twenty a second: the window is on the screen before the first frame, whose band is not
# lost, and the manager's map, which exposes the window, needs nothing presented again, neither
# before the bands nor among them. (On a bare server, and on Wayland: test_host_contract.sh.)
# 1280 wide, the bars turn with the last one ending on the screen's edge, and the frames
# recorded take them there and back. Screenshots meanwhile show four bars of 50 pixels where
# the model puts them, and nothing else white.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=1280 HEIGHT=240 FRAMES=130
start_xvfb ${WIDTH}x${HEIGHT}
start_openbox
start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_for 10000 eval '[ "$(count_frames "$SCRATCH/damage.log")" -ge 3 ]' || fail "no frames in 10 s"
# A shot taken between two of a frame's requests is taken again, up to twice.
for shot in 1 2 3 4 5 6 7 8; do
    for try in 1 2 3; do
        xwd -root -silent >"$SCRATCH/shot.xwd"
        ! said=$(frames shot "$SCRATCH/shot.xwd" 2>&1) || break
        [ "$try" -lt 3 ] || fail "screenshot $shot: $said"
    done
    sleep 0.37
done
# Start-up's few updates, then the frames: generous bound for a busy machine.
enough() { [ "$(count_frames "$SCRATCH/damage.log")" -ge $((FRAMES + 10)) ]; }
wait_for 30000 enough || { cat "$SCRATCH/damage.log" "$SCRATCH/program.err" /proc/$PROGRAM_PID/wchan >&2; fail "only $(count_frames "$SCRATCH/damage.log") frames in 30 s"; }
end_process "${CLEANUP_PIDS[-1]}"
frames bands "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || {
    head -n 20 "$SCRATCH/damage.log" >&2
    fail "under openbox, the screen updates are not the model's bands"
}
# A frame at the turn drawn twice changes nothing the second time: no update shows it, only
# the time it took. The frames before and after the turn (at frame 62, i = 930) keep one
# schedule, each 50 ms after the last; a repeat puts those after it 50 ms behind. The earliest
# of ten on each side is compared, so that a frame late on a busy machine does not count; each
# lands on a refresh (16.7 ms), so the schedules may differ by one, never by 25 ms.
python3 - "$SCRATCH/damage.log" $WIDTH $HEIGHT <<'PY' || fail "the bars do not turn at 930 within the frame"
import sys
lines = [list(map(int, l.split())) for l in open(sys.argv[1])]
full = [0, 0, int(sys.argv[2]), int(sys.argv[3])]
starts = []
for server_ms, _, *rect in lines:
    if rect == full and not starts:
        continue
    if not starts or server_ms - starts[-1] >= 25:
        starts.append(server_ms)
turn = 62
before = min(starts[turn - k] + 50 * k for k in range(10))
after = min(starts[turn + k] - 50 * k for k in range(1, 11))
print(f"the frames after the turn keep the schedule of those before it within {after - before} ms")
sys.exit(0 if after - before < 25 else 1)
PY
echo "PASS"
