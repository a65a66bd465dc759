#!/usr/bin/env bash
# A window another client made and handed over with -window-id (400x300, as a screen saver's
# settings preview is): barslide draws the model's frames for that width into it, makes no
# window of its own, follows the window to a new size, and ends with one line and status 1
# when the window is destroyed under it. The window reaches the host as the command line's own
# value: given as --window-id=ID with every BARSLIDE_ variable gone from the environment, it is
# drawn into all the same. A SIGTERM that came before the window went (as a
# screen saver ends its hack, then takes the window away) still ends it with status 0. An
# InputOnly window handed over: one line that says so, and status 1.
source "$(dirname "$0")/lib.sh" "$@"

# Waits for the program to end with status 1 and one line on stderr that holds TEXT, said WHEN;
# sets LINE to it.
ends_with_one_line() {
    local text=$1 when=$2
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 1 ] || fail "barslide ended with status $EXIT_STATUS, not 1, $when"
    [ "$(wc -l <"$SCRATCH/program.err")" -eq 1 ] && grep -q "$text" "$SCRATCH/program.err" ||
        fail "barslide said, $when: $(cat "$SCRATCH/program.err")"
    LINE=$(cat "$SCRATCH/program.err")
}

# Starts the host client with a W x H window (InputOnly when "input-only" follows); sets
# WINDOW to its id.
host_window() {
    coproc HOST { "$HELPERS/xprobe" host "$@"; }
    CLEANUP_PIDS+=("$HOST_PID")
    read -r -t 10 WINDOW <&"${HOST[0]}" || fail "the host client made no window"
}
host_does() {
    echo "$1" >&"${HOST[1]}"
    local answer
    read -r -t 10 answer <&"${HOST[0]}" && [ "$answer" = done ] || fail "the host client did not $1"
}
end_host() {
    local pid=$HOST_PID
    eval "exec ${HOST[1]}>&- ${HOST[0]}<&-"
    wait "$pid" || fail "the host client failed"
}
start_on_window() {
    env --default-signal=INT "$BARSLIDE" "$@" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
    PROGRAM_PID=$!
}
shows_bars() { xwd -id "$WINDOW" -silent >"$SCRATCH/window.xwd" && frames shot "$SCRATCH/window.xwd"; }
no_bars() { fail "$1 shows no model frame: $(frames shot "$SCRATCH/window.xwd" 2>&1; cat "$SCRATCH/program.err")"; }

start_xvfb 800x600
host_window 400 300
start_window_watch
start_on_window -window-id "$WINDOW"
wait_for 10000 shows_bars || no_bars "the 400x300 window"
end_window_watch
[ -z "$WINDOWS_CREATED" ] || fail "barslide made a window of its own: $WINDOWS_CREATED"
host_does "resize 600 200"
wait_for 10000 shows_bars || no_bars "after the resize to 600x200 the window"
host_does destroy
ends_with_one_line "went away" "as the window went"
gone_line=$LINE
end_host

# Stopped, so that the signal and the window's end are both waiting when it goes on.
host_window 400 300
start_on_window --window-id "$((WINDOW))"
wait_for 10000 shows_bars || no_bars "the window given in decimal"
kill -STOP "$PROGRAM_PID"
wait_for 5000 process_stopped "$PROGRAM_PID" || fail "barslide did not stop"
kill -TERM "$PROGRAM_PID"
host_does destroy
kill -CONT "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM, then the window's end, ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/program.err")"
end_host

host_window 400 300
read -ra unset_ours <<<"$(env | sed -n 's/^\(BARSLIDE_[^=]*\)=.*/-u \1/p')"
start_window_watch
env "${unset_ours[@]}" --default-signal=INT "$BARSLIDE" --window-id="$WINDOW" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
wait_for 10000 shows_bars || no_bars "with no BARSLIDE_ variable (${unset_ours[*]} unset), --window-id=ID's window"
end_window_watch
[ -z "$WINDOWS_CREATED" ] || fail "with no BARSLIDE_ variable, barslide made a window of its own: $WINDOWS_CREATED"
quit_with_sigterm
end_host

# An InputOnly window has no pixels: one line that says so, and status 1.
host_window 400 300 input-only
start_on_window -window-id "$WINDOW"
ends_with_one_line "is InputOnly" "of an InputOnly window"
input_only_line=$LINE
end_host
echo "PASS: the model's frames in the 400x300 window handed over, no window of its own, then at its new 600x200; '$gone_line' and status 1 when it went; status 0 when SIGTERM came first; the window given as --window-id=ID with ${unset_ours[*]} drawn into all the same; '$input_only_line' of an InputOnly window"
