#!/usr/bin/env bash
# Start-up covers the whole screen with black: once start-up is over (the first frame's band
# has reached the screen), the server's patterned root shows nowhere, and the only white is
# the four bars of one frame.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=1024 HEIGHT=768
# -retro: the root shows the server's grey weave, so that an uncovered pixel shows.
start_xvfb ${WIDTH}x${HEIGHT} -retro
xwd -root -silent >"$SCRATCH/before.xwd"
# The check below must be able to fail: the bare server shows its weave, not bars on black.
if frames shot "$SCRATCH/before.xwd" >/dev/null 2>&1; then
    fail "the bare X server's screen already passes for black with bars"
fi

start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT
xwd -root -silent >"$SCRATCH/after.xwd"
i=$(frames shot "$SCRATCH/after.xwd") || fail "the screen after start-up is not black with the bars of one frame"
echo "PASS: after start-up the screen is black but for the bars at i = $i"
