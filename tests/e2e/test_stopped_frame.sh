#!/usr/bin/env bash
# A screenshot of a stopped barslide shows exactly four white bars of one model frame on
# black, and nothing moves while it is stopped. Stopped at a few moments, to catch different
# frames.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1024x768
start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" 1024 768
seen=()
for pause in 0.3 0.7 1.1; do
    sleep "$pause"
    kill -STOP "$PROGRAM_PID"
    wait_for 5000 process_stopped "$PROGRAM_PID" || fail "barslide did not stop"
    # Requests it sent before it stopped may still be in the server's hands; then the screen
    # rests: two screenshots 0.2 s apart show the same.
    settled=
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        xwd -root -silent >"$SCRATCH/a.xwd"
        sleep 0.2
        xwd -root -silent >"$SCRATCH/b.xwd"
        if frames same "$SCRATCH/a.xwd" "$SCRATCH/b.xwd" 2>/dev/null; then settled=1; break; fi
    done
    [ -n "$settled" ] || fail "the screen kept changing while barslide was stopped"
    i=$(frames shot "$SCRATCH/a.xwd") || fail "the stopped screen is not one frame of the model"
    seen+=("$i")
    kill -CONT "$PROGRAM_PID"
done
echo "PASS: stopped frames at i = ${seen[*]}"
