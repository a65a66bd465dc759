#!/usr/bin/env bash
# Ctrl+Q, the platform application menu's Quit, ends barslide through its quit handler with
# status 0; a plain Q does not. Usage: test_ctrl_q.sh BARSLIDE
set -uo pipefail
barslide=$1
work=$(mktemp -d)
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -s "$work/stderr" ] && sed 's/^/  barslide: /' "$work/stderr"; exit 1; }

# A display of its own, on a number the X server picks.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

"$barslide" 2>"$work/stderr" &
app=$!
for _ in $(seq 100); do xdotool search --name '^barslide$' >/dev/null 2>&1 && break; sleep 0.05; done
xdotool search --name '^barslide$' >/dev/null 2>&1 || fail "no barslide window"
sleep 0.3

xdotool key q
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "a plain Q ended barslide"

xdotool key ctrl+q
for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "still running 2 s after Ctrl+Q"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl+Q"
[ -s "$work/stderr" ] && fail "barslide wrote to stderr"
echo "PASS: Ctrl+Q ended barslide with status 0"
