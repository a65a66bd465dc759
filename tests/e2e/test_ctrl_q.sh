#!/usr/bin/env bash
# Ctrl+Q, the platform application menu's Quit, ends barslide through its quit handler with
# status 0; a plain Q does not. Usage: test_ctrl_q.sh BARSLIDE
set -uo pipefail
source "$(dirname "$0")/x11.sh"
start_xvfb
start_barslide "$1"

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
