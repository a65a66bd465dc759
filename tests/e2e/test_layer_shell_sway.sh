#!/usr/bin/env bash
# barslide on the layer shell of a real sway (headless, as an unprivileged user): --overlay
# shows the bars over another client's full-screen window and is in no window list; started
# with no --output it covers every output, an output added while it runs too, one process per
# output, and SIGTERM ends them all with status 0, as SIGKILL to the first ends the others;
# --output NAME covers that output only, and a name sway does not have is one line and status
# 1; --background shows the bars where no window covers and a window opened over it hides
# them; swayidle starts it after its timeout.
source "$(dirname "$0")/lib.sh" "$@"
source "$E2E_DIR/wlroots_lib.sh"
need_tools sway swaymsg grim

# The processes barslide PID started, one per output.
output_processes() { pgrep -P "$1" -x barslide | wc -l || true; }
# Ends PID with SIGTERM: status 0, nothing said, none of its output processes left.
end_with_sigterm() {
    local children
    children=$(pgrep -P "$PROGRAM_PID" -x barslide | tr "\n" " " || true)
    quit_with_sigterm
    for child in $children; do
        ! kill -0 "$child" 2>/dev/null || fail "barslide's process $child for an output outlived it"
    done
}
# Whether none of PIDS runs.
all_ended() { for pid in "$@"; do ! kill -0 "$pid" 2>/dev/null || return 1; done; }
not_bars() { ! shows_bars "$1" >/dev/null 2>&1; }
has_output() { swaymsg -t get_outputs -r | grep -qF "\"$1\""; }

start_sway 640x480
start_client_window
swaymsg '[app_id=covering] fullscreen enable' >/dev/null
! shows_bars HEADLESS-1 >/dev/null 2>&1 || fail "foot's window shows the bars before barslide runs"

start_layer_program --overlay
wait_bars HEADLESS-1 "--overlay over foot's full-screen window"
tree_has '"app_id": "covering"' || fail "sway's tree lists no foot"
! tree_has barslide || fail "barslide appears in sway's window tree: $(swaymsg -t get_tree | grep -n barslide)"
[ "$(output_processes "$PROGRAM_PID")" -eq 1 ] || fail "not one process for the one output: $(pgrep -a -P "$PROGRAM_PID")"

swaymsg create_output >/dev/null
wait_for 10000 has_output HEADLESS-2 || fail "sway made no second output"
wait_bars HEADLESS-2 "the output added while --overlay ran"
wait_bars HEADLESS-1 "the first output, after the second came,"
[ "$(output_processes "$PROGRAM_PID")" -eq 2 ] || fail "not one process for each of two outputs: $(pgrep -a -P "$PROGRAM_PID")"
end_with_sigterm

# A first process that cannot end them (killed outright) leaves no overlay behind it, over
# outputs where nobody could then see to end it.
start_layer_program --overlay
wait_bars HEADLESS-1 "--overlay, to be killed,"
wait_bars HEADLESS-2 "--overlay, to be killed, on the second output"
children=$(pgrep -P "$PROGRAM_PID" -x barslide | tr "\n" " " || true)
[ -n "$children" ] || fail "--overlay started no process for an output"
kill -KILL "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
# shellcheck disable=SC2086
wait_for 10000 all_ended $children || fail "SIGKILL to --overlay left its output processes, of $children, running"

start_layer_program --overlay --output HEADLESS-2
wait_bars HEADLESS-2 "--output HEADLESS-2"
! shows_bars HEADLESS-1 >/dev/null 2>&1 || fail "--output HEADLESS-2 covered HEADLESS-1 too"
end_with_sigterm

status=0
as_user "$BARSLIDE" --overlay --output=NOPE >"$SCRATCH/nope.out" 2>"$SCRATCH/nope.err" || status=$?
[ "$status" -eq 1 ] || fail "--output=NOPE: status $status, not 1"
[ "$(wc -l <"$SCRATCH/nope.err")" -eq 1 ] && grep -q "no output named 'NOPE'" "$SCRATCH/nope.err" ||
    fail "--output=NOPE said: $(cat "$SCRATCH/nope.err")"

# The wallpaper: over no window, then under one.
end_process "$CLIENT_PID"
start_layer_program --background
wait_bars HEADLESS-1 "--background, with no window,"
wait_bars HEADLESS-2 "--background, with no window, the second output"
! tree_has barslide || fail "barslide --background appears in sway's window tree"
swaymsg focus output HEADLESS-1 >/dev/null
start_client_window
wait_for 10000 not_bars HEADLESS-1 || fail "foot's window opened over --background does not hide the bars"
shows_bars HEADLESS-2 >/dev/null || fail "the output foot does not cover lost the bars"
end_with_sigterm
end_process "$CLIENT_PID"

# swayidle, as a user's config has it, with the test's own way to tell which barslide it ran.
if command -v swayidle >/dev/null; then
    # In the user's home, which the user can write to.
    idle=$HOME
    cat >"$idle/idle.sh" <<END
"$BARSLIDE" --overlay 2>"$idle/idle.err" &
echo \$! >"$idle/idle.pid"
wait \$!
echo \$? >"$idle/idle.status"
END
    "${AS_USER[@]}" swayidle -w timeout 1 "sh $idle/idle.sh" >"$SCRATCH/swayidle.log" 2>&1 &
    CLEANUP_PIDS+=($!)
    wait_for 15000 test -s "$idle/idle.pid" || fail "swayidle did not start barslide: $(cat "$SCRATCH/swayidle.log")"
    wait_bars HEADLESS-1 "swayidle's barslide --overlay"
    wait_bars HEADLESS-2 "swayidle's barslide --overlay, the second output"
    kill -TERM "$(cat "$idle/idle.pid")"
    wait_for 10000 test -s "$idle/idle.status" || fail "swayidle's barslide still runs after SIGTERM"
    [ "$(cat "$idle/idle.status")" -eq 0 ] || fail "SIGTERM ended swayidle's barslide with status $(cat "$idle/idle.status")"
    [ ! -s "$idle/idle.err" ] || fail "swayidle's barslide said: $(cat "$idle/idle.err")"
    idle="; swayidle started it after its timeout, SIGTERM ended it with 0"
else
    idle="; swayidle is not installed: its row skipped"
fi
echo "PASS: --overlay over foot's full-screen window, in no window list, on both outputs (the second added while it ran, one process each), status 0 on SIGTERM, none left after SIGKILL; --output HEADLESS-2 alone; an unknown output one line, status 1; --background bare, hidden by a window$idle"
