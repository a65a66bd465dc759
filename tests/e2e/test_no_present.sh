#!/usr/bin/env bash
# A server where the program cannot present through the Present extension still gets the
# model's bands, one frame's at a time, put from the shared memory, and no frame completes
# through Present. Xvfb's Present cannot be turned off (nor XFixes, which it needs): the
# preload hides it from the program alone, and holds nothing back.
source "$(dirname "$0")/lib.sh" "$@"
source "$E2E_DIR/present_lib.sh"

WIDTH=640 HEIGHT=480 FRAMES=40
start_xvfb ${WIDTH}x${HEIGHT}
start_damage_recorder "$SCRATCH/damage.log"
LD_PRELOAD="$HELPERS/held_signals.so" HELD_HIDE_PRESENT=1 HELD_MS=0 HELD_LOG="$SCRATCH/held.log" start_program
start_present_recorder "$PROGRAM_PID" "$SCRATCH/present.log"
enough() { [ "$(wc -l <"$SCRATCH/damage.log")" -ge $((8 * FRAMES + 10)) ]; }  # a frame updates up to 8 strips
wait_for 30000 enough || fail "only $(wc -l <"$SCRATCH/damage.log") screen updates in 30 s"
end_process "${CLEANUP_PIDS[0]}"
end_process "$PRESENT_RECORDER_PID"
frames bands "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || fail "the screen updates are not the model's bands"
[ ! -s "$SCRATCH/present.log" ] || fail "frames completed through Present: $(head -n 3 "$SCRATCH/present.log")"
grep -q "presents 0 puts [1-9]" "$SCRATCH/held.log" || fail "not put from shared memory: $(head -n 1 "$SCRATCH/held.log")"
echo "PASS"
