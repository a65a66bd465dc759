#!/usr/bin/env bash
# Present given up while the server still holds presents for later refreshes (the hostile
# proxy aims every present five frames late, then sends a completion that makes no sense):
# the frames are put from then on, at once, and the older frames still queued land over
# them. Their areas are a frame's changed strips, which on a wide screen lie far outside the
# bars' band for seconds; once they have landed, the window is sent whole again, so that
# shortly after, every moment shows a whole model frame (one of each pair of shots, which may
# catch a frame half put) and no older bar's edge left on it.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=1600 HEIGHT=300
start_xvfb ${WIDTH}x${HEIGHT}
REAL=${DISPLAY#:}
start_program_through_proxy given-up-while-queued "$REAL"
given_up() { grep -qx "given up" "$SCRATCH/proxy.out"; }
wait_for 20000 given_up || fail "Present was never given up: $(cat "$SCRATCH/program.err" "$SCRATCH/proxy.err")"
# The presents held five frames late have landed by then, and the frame after them went whole.
sleep 0.6
for ((moment = 1; moment <= 15; moment++)); do
    xwd -root -silent >"$SCRATCH/a.xwd"
    xwd -root -silent >"$SCRATCH/b.xwd"
    frames shot "$SCRATCH/a.xwd" >/dev/null 2>&1 || frames shot "$SCRATCH/b.xwd" >/dev/null 2>&1 ||
        fail "moment $moment after Present was given up shows no whole model frame: $(frames shot "$SCRATCH/b.xwd" 2>&1)"
    sleep 0.1
done
quit_with_sigterm
wait_exit "$PROXY_PID" 5000
grep -q '^LatePresents: [1-9]' "$SCRATCH/proxy.err" || fail "no present was aimed late: $(cat "$SCRATCH/proxy.err")"
echo "PASS: after Present was given up with presents still queued, whole model frames at every moment"
