#!/usr/bin/env bash
# A storm of resizes: another client resizes barslide's window three thousand times as fast as the
# server takes it, ending at the size it began with. What was queued is one change, so the
# bars are back at that size at once, not seconds later; the pixels' memory stays bounded (no
# shared memory left behind per size); SIGTERM then ends it with status 0. Its own window and
# a window handed over (-window-id) alike. BARSLIDE_STORM=N resizes N times.
source "$(dirname "$0")/lib.sh" "$@"

width=1024 height=768 storm=${BARSLIDE_STORM:-3000}
start_xvfb "${width}x${height}"

# The resizes, in one client: xdotool's commands chained, each size a little different.
resize_storm() {
    local window=$1 w=$2 h=$3 n args=()
    for ((n = 0; n < storm; n++)); do args+=(windowsize "$window" $((300 + n * 37 % (w - 300))) $((200 + n * 53 % (h - 200)))); done
    args+=(windowsize "$window" "$w" "$h")
    xdotool "${args[@]}"
}

# The shared memory the program maps for pixels, in kilobytes.
pixel_memory() {
    local range kb=0
    while read -r range _; do
        kb=$((kb + (0x${range#*-} - 0x${range%-*}) / 1024))
    done < <(grep -E 'memfd:pixels|SYSV' "/proc/$PROGRAM_PID/maps")
    echo "$kb"
}

storm_case() {
    local name=$1 window=$2 w=$3 h=$4 shot=$5 before after started back
    shows_bars() { xwd -silent $shot >"$SCRATCH/shot.xwd" && frames shot "$SCRATCH/shot.xwd"; }
    wait_for 10000 shows_bars || fail "$name: no model frame before the storm: $(frames shot "$SCRATCH/shot.xwd" 2>&1)"
    before=$(pixel_memory)
    resize_storm "$window" "$w" "$h"
    started=$(ms_now)
    # A frame is 50 ms; a second is far more than the few frames that coalesced storm needs,
    # and far less than acting on each resize in turn takes.
    wait_for 1000 shows_bars ||
        fail "$name: no model frame at ${w}x$h within a second of the storm's end: $(frames shot "$SCRATCH/shot.xwd" 2>&1; cat "$SCRATCH/program.err")"
    back=$(($(ms_now) - started))
    # The segments of the storm's sizes are kept a quarter of a second for the next size, and
    # let go then.
    sleep 0.5
    after=$(pixel_memory)
    ((after <= 3 * before)) || fail "$name: the pixels' shared memory grew from $before kB to $after kB"
    echo "$name: bars back $back ms after $storm resizes; pixel memory $before kB before, $after kB after"
}

start_program
window=$("$HELPERS/xprobe" window "$PROGRAM_PID" | cut -d' ' -f1)
storm_case "its own window" "$window" "$width" "$height" "-root"
quit_with_sigterm

coproc HOST { "$HELPERS/xprobe" host 800 600; }
CLEANUP_PIDS+=("$HOST_PID")
read -r -t 10 window <&"${HOST[0]}" || fail "the host client made no window"
env --default-signal=INT "$BARSLIDE" -window-id "$window" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
storm_case "a window handed over" "$window" 800 600 "-id $window"
quit_with_sigterm
echo "PASS: after $storm resizes of its own window and of one handed over, the bars at once, memory bounded, status 0 on SIGTERM"
