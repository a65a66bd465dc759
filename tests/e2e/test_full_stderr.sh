#!/usr/bin/env bash
# A stderr nobody reads: a pipe that is full, its reader alive but asleep. When the X server
# goes away barslide still ends at once with status 1: its one line waits a short while for
# room, then is dropped, instead of blocking the process for ever. A pipe whose reader has
# gone: the line's write must not end barslide with SIGPIPE, still status 1. The same with a
# reader that reads: the line arrives whole.
source "$(dirname "$0")/lib.sh" "$@"

# Starts barslide with stderr on descriptor FD, kills the X server once the window is up, and
# fails unless barslide then ends with status 1. WHAT names the stderr in the lines.
ends_with_status_1() {
    local fd=$1 what=$2
    start_xvfb 640x480
    env --default-signal=INT "$BARSLIDE" 2>&"$fd" &
    PROGRAM_PID=$!
    exec {fd}>&-
    wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" || fail "barslide showed no window within 15 s"
    kill -KILL "$SERVER_PID"
    wait_exit "$PROGRAM_PID" 3000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 1 ] || fail "exit status $EXIT_STATUS with $what, wanted 1"
    echo "$what: barslide exited with status 1 after $ELAPSED_MS ms"
    stop_server
}

mkfifo "$SCRATCH/err"
# Held open for reading here, so that the pipe lives, and never read until the end.
exec 7<>"$SCRATCH/err"
python3 - "$SCRATCH/err" <<'PY'
import errno, os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
try:
    while True:
        os.write(fd, b"x" * 4096)
except OSError as e:
    if e.errno != errno.EAGAIN:
        raise
PY
exec {full}>"$SCRATCH/err"
ends_with_status_1 "$full" "stderr full"
exec 7<&-

# An unnamed pipe (a named one cannot be opened afresh without a reader, so the line would never
# be written) whose only reader has exited before barslide writes to it.
exec {gone}> >(exec true)
wait "$!"
ends_with_status_1 "$gone" "stderr's reader gone"

# A reader that keeps up gets the line whole.
start_xvfb 640x480
start_program
kill -KILL "$SERVER_PID"
wait_exit "$PROGRAM_PID" 3000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 1 ] || fail "exit status $EXIT_STATUS, wanted 1"
grep -qx "barslide: lost the connection to the X server" "$SCRATCH/program.err" ||
    fail "the line is not whole: $(cat "$SCRATCH/program.err")"
echo "PASS: a full stderr does not hold barslide; a read one gets the line"
