#!/usr/bin/env bash
# On a server with the Present extension (Xvfb, whose clock runs at 60 Hz), the frames reach
# the window through Present, each on a refresh, every frame whole refreshes after the one
# before: three, the refreshes in 50 ms, for nearly all of them.
source "$(dirname "$0")/lib.sh" "$@"
source "$E2E_DIR/present_lib.sh"

FRAMES=120
start_xvfb 640x480
[[ $(xdpyinfo) == *Present* ]] || fail "the test server offers no Present extension"
start_program
start_present_recorder "$PROGRAM_PID" "$SCRATCH/present.log"
enough() { [ "$(wc -l <"$SCRATCH/present.log")" -ge $((FRAMES + 1)) ]; }
wait_for 30000 enough || fail "only $(wc -l <"$SCRATCH/present.log") frames completed through Present in 30 s"
end_process "$PRESENT_RECORDER_PID"

check_cadence "$SCRATCH/present.log" $FRAMES
echo "PASS: $(tr '\n' ';' <"$SCRATCH/cadence.txt")"
