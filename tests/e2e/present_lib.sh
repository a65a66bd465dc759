# shellcheck shell=bash
# Sourced after lib.sh by the scripts that watch the program's frames through Present.

# Starts the Present recorder on PID's window, writing to FILE; waits until it records.
start_present_recorder() {
    local pid=$1 file=$2 window
    window=$("$HELPERS/xprobe" window "$pid" | cut -d' ' -f1)
    "$HELPERS/present_recorder" "$window" "$file" >"$file.out" 2>&1 &
    CLEANUP_PIDS+=($!)
    PRESENT_RECORDER_PID=$!
    wait_for 10000 grep -q ready "$file.out" || fail "the Present recorder did not start: $(cat "$file.out")"
}

# The frames the Present recorder wrote to LOG, at least FRAMES of them, land on the refreshes
# 50 ms apart; what it found, a line each, in $SCRATCH/cadence.txt.
check_cadence() {
    local log=$1 frames=$2
    # serial msc ust mode, one line a frame: serials one after the other, copies all, and the
    # refreshes between consecutive frames. Over the run the frames come 50 ms apart on average,
    # a busy machine making them later, never sooner: each lands on a refresh, so the mean is off
    # by at most a refresh over the whole run (under 0.15 ms a frame over 120 frames), and a timer
    # a millisecond short falls below 49.5 ms.
    awk -v frames="$frames" '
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
        }' "$log" >"$SCRATCH/cadence.txt" || {
        cat "$SCRATCH/cadence.txt" >&2
        fail "the frames did not reach the screen three refreshes, 50 ms, apart"
    }
}
