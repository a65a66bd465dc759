#!/usr/bin/env bash
# Ctrl+Q, the platform application menu's Quit, ends barslide through its quit handler with
# status 0; a plain Q does not.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1024x768
start_damage_recorder "$SCRATCH/damage.log"
start_program
# In its event loop, so that the keys reach the program and not its start-up.
wait_first_band "$SCRATCH/damage.log" 1024 768

xdotool key q
sleep 0.5
! process_gone "$PROGRAM_PID" || fail "a plain Q ended barslide: $(cat "$SCRATCH/program.err")"

xdotool key ctrl+q
wait_exit "$PROGRAM_PID" 2000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Ctrl+Q"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: Ctrl+Q ended barslide with status 0"
