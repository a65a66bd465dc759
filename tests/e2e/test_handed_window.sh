#!/usr/bin/env bash
# A window another client made and handed over with -window-id (400x300, as a screen saver's
# settings preview is): barslide draws the model's frames for that width into it, makes no window of its own, follows the window to a new size, and ends with one
# line and status 1 when the window is destroyed under it.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600
coproc HOST { "$HELPERS/xprobe" host 400 300; }
CLEANUP_PIDS+=("$HOST_PID")
read -r -t 10 window <&"${HOST[0]}" || fail "the host client made no window"
host_does() {
    echo "$1" >&"${HOST[1]}"
    local answer
    read -r -t 10 answer <&"${HOST[0]}" && [ "$answer" = done ] || fail "the host client did not $1"
}
shows_bars() { xwd -id "$window" -silent >"$SCRATCH/window.xwd" && frames shot "$SCRATCH/window.xwd"; }

start_window_watch
env --default-signal=INT "$BARSLIDE" -window-id "$window" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
wait_for 10000 shows_bars || fail "the 400x300 window shows no model frame: $(frames shot "$SCRATCH/window.xwd" 2>&1; cat "$SCRATCH/program.err")"
end_window_watch
[ -z "$WINDOWS_CREATED" ] || fail "barslide made a window of its own: $WINDOWS_CREATED"

host_does "resize 600 200"
wait_for 10000 shows_bars || fail "after the resize to 600x200 the window shows no model frame: $(frames shot "$SCRATCH/window.xwd" 2>&1)"
host_does destroy
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 1 ] || fail "the window's end ended barslide with status $EXIT_STATUS, not 1"
[ "$(wc -l <"$SCRATCH/program.err")" -eq 1 ] && grep -q "went away" "$SCRATCH/program.err" ||
    fail "barslide said, as the window went: $(cat "$SCRATCH/program.err")"
echo "PASS: the model's frames in the 400x300 window handed over, no window of its own, then at its new 600x200; then '$(cat "$SCRATCH/program.err")' and status 1"
