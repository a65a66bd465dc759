#!/usr/bin/env bash
# Without a display barslide cannot start: it says why in one line and exits non-zero.
source "$(dirname "$0")/lib.sh" "$@"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$BARSLIDE" >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
[ "$status" -ne 0 ] || fail "exit status 0 without a display"
[ "$status" -ne 124 ] || fail "still running 20 s after start without a display"
lines=$(wc -l <"$SCRATCH/err")
[ "$lines" -eq 1 ] || fail "$lines lines on stderr, wanted 1: $(cat "$SCRATCH/err")"
grep -q '[[:alpha:]]' "$SCRATCH/err" || fail "the line on stderr says nothing"
[ ! -s "$SCRATCH/out" ] || fail "barslide wrote to stdout: $(cat "$SCRATCH/out")"
echo "PASS: status $status, stderr: $(cat "$SCRATCH/err")"
