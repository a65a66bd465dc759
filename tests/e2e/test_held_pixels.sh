#!/usr/bin/env bash
# A server slow to let go of the program's pixels: the preload holds back each event that
# says the server is done with them (Present's IdleNotify, or MIT-SHM's completion where the
# program puts instead of presenting) by 100 ms, and checks that the pixels each present or
# put reads stay as they were sent until then. Frames come slower; none is drawn into pixels
# the server may still read, and none waits for the server.
source "$(dirname "$0")/lib.sh" "$@"

# A sanitized build takes a preload that does not come before its runtime.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
start_xvfb 640x480
# Held 100 ms, a few buffers cover the frames in flight. Held 1.5 s, the server holds every
# buffer the program may make while frames are drawn, and past the patience takes the way it
# holds them as silent: no drawing call may wait meanwhile (under assertions, a wait inside
# drawing ends the program; without, it is said on the way out), and it ends on SIGTERM with
# status 0 and nothing said.
for held_ms in 100 1500; do
for way in present put; do
    hide=
    [ "$way" = present ] || hide=1
    log="$SCRATCH/$way.$held_ms.log"
    LD_PRELOAD="$HELPERS/held_signals.so" HELD_LOG="$log" HELD_MS=$held_ms HELD_HIDE_PRESENT=$hide \
        start_program "$way.$held_ms"
    # Held 100 ms each, about ten frames a second: twenty checks in a generous ten seconds;
    # held 1.5 s, a buffer's worth each 1.5 s.
    want=20
    [ "$held_ms" -eq 100 ] || want=5
    checks() { [ "$(awk 'NR == 1 {print $4}' "$log" 2>/dev/null)" -ge "$want" ]; }
    wait_for 10000 checks || fail "$way, held $held_ms ms: too few checks: $(cat "$log" 2>/dev/null)"
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$way, held $held_ms ms: ended: $(cat "$SCRATCH/$way.$held_ms.err")"
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 3000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$way, held $held_ms ms: status $EXIT_STATUS: $(cat "$SCRATCH/$way.$held_ms.err")"
    # Without assertions, a wait inside drawing is said on the way out.
    [ ! -s "$SCRATCH/$way.$held_ms.err" ] || fail "$way, held $held_ms ms: $(cat "$SCRATCH/$way.$held_ms.err")"
    read -r _ held _ checked _ changed _ presents _ puts <"$log"
    [ "$changed" -eq 0 ] || fail "$way, held $held_ms ms: $(cat "$log")"
    # Each way is the one asked for, and no other; past the patience Present may be taken as
    # silent, and the frames put.
    if [ "$way" = present ]; then sent=$presents other=$puts; else sent=$puts other=$presents; fi
    [ "$sent" -gt 0 ] || fail "$way, held $held_ms ms: $presents presents and $puts puts"
    [ "$held_ms" -gt 100 ] || [ "$other" -eq 0 ] || fail "$way: $presents presents and $puts puts"
    echo "$way, held $held_ms ms: $held events held, $checked reads of $sent ${way}s checked, none changed"
done
done
echo PASS
