#!/usr/bin/env bash
# An X server stopped (SIGSTOP) past the frames' patience, a second of waiting for the server
# to be done with their pixels: the frames go on in fresh memory and send nothing until the
# server is heard from again; once it goes on, so do the frames, and a quit signal while it is
# stopped still ends barslide at once. (A shorter stop, on every host: test_host_contract.sh.)
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" 640 480

for pause in 3; do
    kill -STOP "$SERVER_PID"
    sleep "$pause"
    kill -CONT "$SERVER_PID"
    process_gone "$PROGRAM_PID" && fail "barslide ended while the server was stopped $pause s: $(cat "$SCRATCH/program.err")"
    before=$(wc -l <"$SCRATCH/damage.log")
    # Twenty frames a second: ten more within a generous two seconds.
    more() { [ "$(wc -l <"$SCRATCH/damage.log")" -ge $((before + 10)) ]; }
    wait_for 2000 more || fail "no frames after the server went on from $pause s: $(($(wc -l <"$SCRATCH/damage.log") - before)) updates"
    echo "stopped $pause s: $(($(wc -l <"$SCRATCH/damage.log") - before)) updates after it went on"
done
# Stopped past the patience, a quit signal still ends barslide at once, status 0.
kill -STOP "$SERVER_PID"
sleep 2
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 3000
PROGRAM_PID=
kill -CONT "$SERVER_PID"
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM with the server stopped 2 s: status $EXIT_STATUS, wanted 0"
[ "$ELAPSED_MS" -le 500 ] || fail "SIGTERM with the server stopped 2 s took $ELAPSED_MS ms"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: barslide went on after the server did, and a quit signal past the patience ended it with 0"
