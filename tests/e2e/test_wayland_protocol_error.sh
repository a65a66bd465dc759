#!/usr/bin/env bash
# A protocol error the compositor reports ends the client with status 1 and one line that names
# the object's interface and gives the compositor's message.
source "$(dirname "$0")/lib.sh" "$@"

start_weston headless 640x480
status=0
timeout 20 "$HELPERS/wayland_fault" >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, wanted 1: $(cat "$SCRATCH/err")"
lines=$(wc -l <"$SCRATCH/err")
[ "$lines" -eq 1 ] || fail "$lines lines on stderr, wanted 1: $(cat "$SCRATCH/err")"
grep -qE 'Wayland protocol error: wl_shm_pool@[0-9]+: error [0-9]+: .*stride' "$SCRATCH/err" ||
    fail "the line does not name the interface and give the message: $(cat "$SCRATCH/err")"
echo "PASS: $(cat "$SCRATCH/err")"
