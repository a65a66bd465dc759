#!/usr/bin/env bash
# A stopped X server (SIGSTOP) halts the animation, whose frames wait for the server to be
# done with their pixels, but nothing more: once the server goes on, so do the frames; and a
# SIGTERM while it is stopped ends the program at once with status 0.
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

# The quit: the time from the signal to the end, as the shell's wait sees it. A hang is
# seconds; a busy machine may take a round past the bound now and then, so the best of three
# rounds counts, and every one of them must end, with status 0.
best=
for round in 1 2 3; do
    [ "$round" -eq 1 ] || start_program "program$round"
    sleep 0.3
    kill -STOP "$SERVER_PID"
    # Long enough for the next frame to find its pixels held by the stopped server.
    sleep 0.2
    ( sleep 5; kill -KILL "$PROGRAM_PID" 2>/dev/null ) &
    watchdog=$!
    start=$(date +%s%N)
    kill -TERM "$PROGRAM_PID"
    status=0
    wait "$PROGRAM_PID" || status=$?
    elapsed=$((($(date +%s%N) - start) / 1000000))
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    PROGRAM_PID=
    kill -CONT "$SERVER_PID"
    [ "$status" -eq 0 ] || fail "round $round: SIGTERM with the server stopped ended barslide with status $status after $elapsed ms"
    echo "round $round: exit 0 after $elapsed ms"
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    [ "$best" -gt 100 ] || break
done
[ "$best" -le 100 ] || fail "SIGTERM with the server stopped took $best ms at best, more than 100 ms"
echo "PASS: barslide went on after the server did; SIGTERM with the server stopped ended it with 0 in $best ms"
