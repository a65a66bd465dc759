#!/usr/bin/env bash
# A stopped X server (SIGSTOP) halts the animation, whose frames wait for the server to be
# done with their pixels, but nothing more: once the server goes on, so do the frames. (A quit
# signal while it is stopped: test_stopped_display_quit.sh.)
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" 640 480

kill -STOP "$SERVER_PID"
sleep 1
kill -CONT "$SERVER_PID"
process_gone "$PROGRAM_PID" && fail "barslide ended while the server was stopped: $(cat "$SCRATCH/program.err")"
before=$(wc -l <"$SCRATCH/damage.log")
# Twenty frames a second: ten more within a generous two seconds.
more() { [ "$(wc -l <"$SCRATCH/damage.log")" -ge $((before + 10)) ]; }
wait_for 2000 more || fail "no frames after the server went on: $(($(wc -l <"$SCRATCH/damage.log") - before)) updates"

echo "PASS: barslide went on after the server did: $(($(wc -l <"$SCRATCH/damage.log") - before)) updates"
