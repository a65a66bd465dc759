#!/usr/bin/env bash
# -root with no screen saver about: barslide draws the model's frames into the root window of
# the screen, at scale 2 once Xft.dpi is 192, and makes no window of its own; the X screen saver, set to start after 2 s, starts
# all the same (its settings are the owner's); SIGTERM ends it with status 0. What cannot be
# drawn into is one line on stderr and status 1.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
xset s 2 0
start_window_watch
env --default-signal=INT "$BARSLIDE" -root >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
shows_bars() { shoot screen && frames shot "$SCRATCH/screen.xwd"; }
wait_for 10000 shows_bars || fail "the root window shows no model frame: $(frames shot "$SCRATCH/screen.xwd" 2>&1; cat "$SCRATCH/program.err")"
# The scale follows the resources on the root as it does in a window of barslide's own.
xrdb -merge <<<"Xft.dpi: 192"
at_scale_2() { shoot screen && frames shot "$SCRATCH/screen.xwd" 2; }
wait_for 10000 at_scale_2 || fail "at Xft.dpi 192 the root shows no model frame at scale 2: $(frames shot "$SCRATCH/screen.xwd" 2 2>&1)"
saver_on() { [ "$("$HELPERS/xprobe" saver)" = on ]; }
wait_for 6000 saver_on || fail "the X screen saver did not start while barslide drew into the root: $("$HELPERS/xprobe" saver)"
end_window_watch
[ -z "$WINDOWS_CREATED" ] || fail "barslide made a window of its own: $WINDOWS_CREATED"
quit_with_sigterm
xset s off

# environment; arguments; what the line on stderr must hold
cases=(
    "XSCREENSAVER_WINDOW=0x1fffff0;;does not exist"
    "XSCREENSAVER_WINDOW=0x1fffff0;-root;0x1fffff0 handed over does not exist"
    "XSCREENSAVER_WINDOW=foo;-root;XSCREENSAVER_WINDOW='foo'"
    "BARSLIDE_BACKEND=wayland;-root;an X window"
    ";-window-id 0x1fffff0;does not exist"
)
for row in "${cases[@]}"; do
    IFS=';' read -r environment arguments want <<<"$row"
    read -ra variables <<<"$environment"
    read -ra argv <<<"$arguments"
    status=0
    timeout 10 env "${variables[@]}" "$BARSLIDE" "${argv[@]}" >/dev/null 2>"$SCRATCH/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$environment barslide $arguments: status $status, wanted 1: $(cat "$SCRATCH/err")"
    [ "$(wc -l <"$SCRATCH/err")" -eq 1 ] && grep -qF -- "$want" "$SCRATCH/err" ||
        fail "$environment barslide $arguments: stderr is not one line holding \"$want\": $(cat "$SCRATCH/err")"
done
echo "PASS: -root drew the model's frames into the root, at scale 2 after Xft.dpi 192, let the X screen saver start and quit with 0; ${#cases[@]} windows that cannot be drawn into refused with status 1"
