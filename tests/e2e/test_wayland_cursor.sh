#!/usr/bin/env bash
# On weston's X11 backend inside a larger Xvfb: every time the pointer enters barslide's
# surface, barslide sets no cursor image for it (wl_pointer.set_cursor with a null surface and
# the enter's serial, as WAYLAND_DEBUG shows it), so the cursor is hidden over the bars.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1024x768
start_weston x11 640x480
weston_window=$(xdotool search --sync --class "Weston Compositor" | sed -n 1p)
xdotool mousemove 100 100 windowfocus --sync "$weston_window"
WAYLAND_DEBUG=client start_wayland_program

# The serial of each enter, then whether a null cursor followed with it.
enters() { sed -n 's/.*wl_pointer@[0-9]*\.enter(\([0-9]*\),.*/\1/p' "$SCRATCH/program.err"; }
hidden() { grep -c -- "-> wl_pointer@[0-9]*\.set_cursor($1, nil" "$SCRATCH/program.err"; }
entered() { [ "$(enters | wc -l)" -ge "$1" ]; }
wait_for 5000 entered 1 || fail "the pointer never entered the surface"
# Out of weston's window and back in, twice.
for at in "900 700" "200 200" "1000 100" "300 300"; do
    xdotool mousemove $at
    sleep 0.3
done
wait_for 5000 entered 3 || fail "the pointer entered the surface only $(enters | wc -l) times"
for serial in $(enters); do
    [ "$(hidden "$serial")" -ge 1 ] || fail "no null cursor was set for the enter with serial $serial"
done
echo "PASS: a null cursor for each of $(enters | wc -l) enters"
