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

# serial msc ust mode, one line a frame: serials one after the other, copies all, and the
# refreshes between consecutive frames. Over the run the frames come 50 ms apart on average,
# a busy machine making them later, never sooner: each lands on a refresh, so the mean is off
# by at most a refresh over the whole run (under 0.15 ms a frame over 120 frames), and a timer
# a millisecond short falls below 49.5 ms.
awk -v frames=$FRAMES '
    NR > 1 && $1 != serial + 1 { printf "frame of serial %d follows %d: frames went unreported\n", $1, serial; bad = 1 }
    $4 != 0 { printf "serial %d completed in mode %d, not as a copy\n", $1, $4; bad = 1 }
    NR > 1 { gap = $2 - msc; gaps[gap]++; n++; if (gap < 1) { printf "serial %d at refresh %d, %d after the last\n", $1, $2, gap; bad = 1 } }
    NR == 1 { first = $3 }
    { serial = $1; msc = $2; last = $3 }
    END {
        for (g in gaps) printf "%d refreshes apart: %d of %d\n", g, gaps[g], n
        if (n < frames) { printf "only %d frames\n", n; bad = 1 }
        mean = (last - first) / n / 1000
        printf "%.2f ms apart on average\n", mean
        if (mean < 49.5) { printf "frames %.2f ms apart on average, sooner than every 50 ms\n", mean; bad = 1 }
        # A busy machine may make a frame late now and then; nine in ten must be on cadence.
        if (gaps[3] * 10 < n * 9) { printf "only %d of %d frames three refreshes after the last\n", gaps[3], n; bad = 1 }
        exit bad
    }' "$SCRATCH/present.log" >"$SCRATCH/cadence.txt" || {
    cat "$SCRATCH/cadence.txt" >&2
    fail "the frames did not reach the screen three refreshes, 50 ms, apart"
}
echo "PASS: $(tr '\n' ';' <"$SCRATCH/cadence.txt")"
