#!/usr/bin/env bash
# What another window covered is presented again when it goes: the server paints the window's
# background there (black), and the bars it hid come back at once, not only as they next move.
# Present's completions come on a connection of their own, so an exposure may wait for a round
# trip there before it is judged; it must still come.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480
start_xvfb ${WIDTH}x${HEIGHT}
start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT
for round in 1 2 3; do
    # With no window manager, the new window goes on top, over most of the bars.
    xlogo -geometry 600x200+20+150 >/dev/null 2>&1 &
    cover=$!
    CLEANUP_PIDS+=("$cover")
    sleep 0.3
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    # A few frames: the bars move only within their band, never over all they hid.
    sleep 0.15
    xwd -root -silent >"$SCRATCH/after.xwd"
    frames shot "$SCRATCH/after.xwd" >/dev/null ||
        fail "round $round: what the other window covered was not presented again: $(frames shot "$SCRATCH/after.xwd" 2>&1)"
done
quit_with_sigterm
echo "PASS: what another window covered came back each time it went"
