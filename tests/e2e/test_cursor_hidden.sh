#!/usr/bin/env bash
# The cursor is hidden over barslide's window from the moment the window appears, and stays
# hidden while the pointer moves across it.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1024x768
xdotool mousemove 512 384
# Over the bare root the server shows its own cursor: the probe can tell a visible one.
if "$HELPERS/xprobe" cursor >/dev/null; then
    fail "the probe finds the bare server's cursor invisible"
fi

# The cursor asked for the moment the server reports the window mapped, before barslide's
# first frame could be followed by anything else.
"$HELPERS/xprobe" mapped-cursor >"$SCRATCH/mapped" 2>&1 &
probe=$!
CLEANUP_PIDS+=("$probe")
wait_for 10000 grep -qx ready "$SCRATCH/mapped" || fail "the map probe did not start: $(cat "$SCRATCH/mapped")"
start_program
wait_exit "$probe" 5000
read -r window _ < <("$HELPERS/xprobe" window "$PROGRAM_PID")
read -r mapped size visible < <(sed -n 2p "$SCRATCH/mapped")
[ "$mapped" = "$window" ] || fail "the first window mapped was $mapped, not barslide's $window"
[ "$EXIT_STATUS" -eq 0 ] || fail "the cursor shows as the window appears: $size with $visible visible pixels"

# It stays hidden when the pointer moves across the window.
for at in "10 10" "1000 700" "300 500"; do
    xdotool mousemove $at
    sleep 0.1
    "$HELPERS/xprobe" cursor >/dev/null || fail "the cursor shows again at $at: $("$HELPERS/xprobe" cursor)"
done
echo "PASS: cursor hidden from the window's appearance on ($size, $visible visible pixels at the map)"
