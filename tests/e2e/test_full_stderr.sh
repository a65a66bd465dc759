#!/usr/bin/env bash
# A stderr nobody reads: a pipe that is full, its reader alive but asleep. When the X server
# goes away barslide still ends at once with status 1: its one line waits a short while for
# room, then is dropped, instead of blocking the process for ever. The same with a reader
# that reads: the line arrives whole.
source "$(dirname "$0")/lib.sh" "$@"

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

start_xvfb 640x480
env --default-signal=INT "$BARSLIDE" 2>"$SCRATCH/err" &
PROGRAM_PID=$!
wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" || fail "barslide showed no window within 15 s"
kill -KILL "$SERVER_PID"
wait_exit "$PROGRAM_PID" 3000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 1 ] || fail "exit status $EXIT_STATUS with stderr full, wanted 1"
echo "stderr full: barslide exited with status 1 after $ELAPSED_MS ms"
exec 7<&-
stop_server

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
