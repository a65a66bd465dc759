#!/usr/bin/env bash
# Opening About needs the screen's composing surface, made then and not at start-up. With an
# address-space limit that start-up fits in but that surface does not, Ctrl+I ends barslide
# with one line on stderr and status 1 (not std::terminate's abort). The limit is found from a
# first run: the address space with the alert up, less half the surface.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=1920 HEIGHT=1080
SURFACE_KB=$((WIDTH * HEIGHT * 4 / 1024))

vm_kb() { awk '/^VmSize:/ {print $2}' "/proc/$1/status"; }

start_xvfb ${WIDTH}x${HEIGHT}
start_program
sleep 0.5
xdotool key ctrl+i
sleep 0.5
with_alert=$(vm_kb "$PROGRAM_PID")
end_process "$PROGRAM_PID"
limit=$((with_alert - SURFACE_KB / 2))
echo "address space with the alert up: $with_alert kB; limit: $limit kB"

bash -c 'ulimit -v "$1" && exec env --default-signal=INT "$2"' limited "$limit" "$BARSLIDE" \
    >"$SCRATCH/limited.out" 2>"$SCRATCH/limited.err" &
PROGRAM_PID=$!
wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" ||
    fail "barslide did not start under the limit: $(cat "$SCRATCH/limited.err")"
sleep 0.5
! process_gone "$PROGRAM_PID" || fail "barslide ended before About: $(cat "$SCRATCH/limited.err")"
xdotool key ctrl+i
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 1 ] || fail "About under the limit ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/limited.err")"
lines=$(wc -l <"$SCRATCH/limited.err")
[ "$lines" -eq 1 ] || fail "$lines lines on stderr, not one: $(cat "$SCRATCH/limited.err")"
grep -qx "barslide: out of memory: cannot .*" "$SCRATCH/limited.err" ||
    fail "the line does not say out of memory: $(cat "$SCRATCH/limited.err")"
echo "PASS: $(cat "$SCRATCH/limited.err"), status 1"
