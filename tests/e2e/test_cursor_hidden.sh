#!/usr/bin/env bash
# The cursor is hidden while the pointer is over barslide's window.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 94 1024x768
# Over the bare root the server shows its own cursor: the probe can tell a visible one.
if "$HELPERS/xprobe" cursor >/dev/null; then
    fail "the probe finds the bare server's cursor invisible"
fi

start_program
xdotool mousemove 512 384
wait_for 5000 "$HELPERS/xprobe" cursor || fail "the cursor is still visible 5 s after the window appeared: $("$HELPERS/xprobe" cursor)"
# It stays hidden when the pointer moves across the window.
for at in "10 10" "1000 700" "300 500"; do
    xdotool mousemove $at
    sleep 0.1
    "$HELPERS/xprobe" cursor >/dev/null || fail "the cursor shows again at $at: $("$HELPERS/xprobe" cursor)"
done
echo "PASS: cursor hidden over the window ($("$HELPERS/xprobe" cursor))"
