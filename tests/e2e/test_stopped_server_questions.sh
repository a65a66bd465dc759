#!/usr/bin/env bash
# A question barslide asks the X server after start-up (the monitors after a RandR change, the
# resource database after it changed) may meet a server that has just stopped: the wait for
# its answer hears a quit signal as every other wait does, status 0, nothing said. barslide is
# held (SIGSTOP) while the change is made and the server stopped, so that the news reaches it
# only then, and its question goes to a server that cannot answer.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600
# A mode to switch to and back from, so that RandR tells of a change.
xrandr --newmode small 10 640 640 640 640 480 480 480 480
xrandr --addmode screen small

# what changes, and the command that changes it.
CASES="
settings  xrdb_change
monitors  mode_change
"
xrdb_change() { echo "Xft.dpi: $((96 + RANDOM % 50))" | xrdb -merge; }
mode_change() { xrandr --output screen --mode small --fb 640x480; }

while read -r what change <&9; do
    [ -n "$what" ] || continue
    start_program
    sleep 0.3
    kill -STOP "$PROGRAM_PID"
    "$change"
    kill -STOP "$SERVER_PID"
    kill -CONT "$PROGRAM_PID"
    # Time to read the news and ask.
    sleep 0.3
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 3000
    PROGRAM_PID=
    kill -CONT "$SERVER_PID"
    [ "$EXIT_STATUS" -eq 0 ] || fail "$what changed, server stopped: exit status $EXIT_STATUS after $ELAPSED_MS ms, wanted 0"
    [ "$ELAPSED_MS" -le 1000 ] || fail "$what changed, server stopped: SIGTERM took $ELAPSED_MS ms"
    [ ! -s "$SCRATCH/program.err" ] || fail "$what changed: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
    echo "$what changed, server stopped: status 0 after $ELAPSED_MS ms"
done 9<<<"$CASES"
echo "PASS: a question to a stopped server after start-up is no wait deaf to a quit signal"
