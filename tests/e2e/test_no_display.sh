#!/usr/bin/env bash
# When it cannot have the display, barslide says why in one line on stderr and exits with
# status 1, a line of its own for each reason: no DISPLAY, a DISPLAY that names no display, a
# server that refuses it (it has no cookie for a server that wants one), and no server there.
source "$(dirname "$0")/lib.sh" "$@"

# A cookie for every display of ours (family, address and display number left open).
python3 - "$SCRATCH/cookie" <<'PY'
import os, struct, sys
def field(b): return struct.pack(">H", len(b)) + b
entry = struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16))
open(sys.argv[1], "wb").write(entry)
PY
export XAUTHORITY=$SCRATCH/cookie
start_xvfb 640x480 -auth "$SCRATCH/cookie"
server=$DISPLAY

declare -a lines=()
for case in unset nonsense refused absent; do
    case $case in
        unset) settings=(-u DISPLAY) ;;
        nonsense) settings=(DISPLAY=nonsense::) ;;
        refused) settings=(DISPLAY="$server" XAUTHORITY=/dev/null) ;;
        # Not the number our server had: once it is free, another test's server may take it.
        absent) settings=(DISPLAY=":$(absent_display)" XAUTHORITY=/dev/null) ;;
    esac
    status=0
    env -u WAYLAND_DISPLAY "${settings[@]}" timeout 20 "$BARSLIDE" >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ "$status" -ne 124 ] || fail "$case: still running 20 s after start"
    [ "$status" -eq 1 ] || fail "$case: exit status $status, wanted 1"
    count=$(wc -l <"$SCRATCH/err")
    [ "$count" -eq 1 ] || fail "$case: $count lines on stderr, wanted 1: $(cat "$SCRATCH/err")"
    grep -q '[[:alpha:]]' "$SCRATCH/err" || fail "$case: the line on stderr says nothing"
    [ ! -s "$SCRATCH/out" ] || fail "$case: barslide wrote to stdout: $(cat "$SCRATCH/out")"
    lines+=("$(cat "$SCRATCH/err")")
    echo "$case: status 1, stderr: ${lines[-1]}"
done
grep -q refused <<<"${lines[2]}" || fail "the refusal does not say it was refused: ${lines[2]}"
distinct=$(printf '%s\n' "${lines[@]}" | sort -u | wc -l)
[ "$distinct" -eq ${#lines[@]} ] || fail "the reasons are not told apart: only $distinct different lines"
echo "PASS: each reason for having no display has a line of its own"
