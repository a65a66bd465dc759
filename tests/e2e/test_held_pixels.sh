#!/usr/bin/env bash
# A server slow to let go of the program's pixels: the preload holds back each event that
# says the server is done with them (Present's IdleNotify, or MIT-SHM's completion where the
# program puts instead of presenting) by 100 ms, and checks that the pixels each present or
# put reads stay as they were sent until then. Frames come slower; none is drawn into pixels
# the server may still read.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
for way in present put; do
    hide=
    [ "$way" = present ] || hide=1
    LD_PRELOAD="$HELPERS/held_signals.so" HELD_LOG="$SCRATCH/$way.log" HELD_HIDE_PRESENT=$hide start_program "$way"
    # Held 100 ms each, about ten frames a second: twenty checks in a generous ten seconds.
    checks() { [ "$(awk 'NR == 1 {print $4}' "$SCRATCH/$way.log" 2>/dev/null)" -ge 20 ]; }
    wait_for 10000 checks || fail "$way: too few checks: $(cat "$SCRATCH/$way.log" 2>/dev/null)"
    end_process "$PROGRAM_PID"
    PROGRAM_PID=
    read -r _ held _ checked _ changed _ presents _ puts <"$SCRATCH/$way.log"
    [ "$changed" -eq 0 ] || fail "$way: $(cat "$SCRATCH/$way.log")"
    # Each way is the one asked for, and no other.
    if [ "$way" = present ]; then sent=$presents other=$puts; else sent=$puts other=$presents; fi
    [ "$sent" -gt 0 ] && [ "$other" -eq 0 ] || fail "$way: $presents presents and $puts puts"
    echo "$way: $held events held, $checked reads of $sent ${way}s checked, none changed"
done
echo PASS
