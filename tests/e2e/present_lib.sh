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
