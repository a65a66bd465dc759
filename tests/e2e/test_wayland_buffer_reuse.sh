#!/usr/bin/env bash
# No wl_buffer is drawn into and attached again while weston still holds it: weston is stopped
# for 300 ms mid-run, so that it releases nothing while the frames come due, and the protocol
# log shows every buffer attached again only after its release. Weston reads a buffer as soon
# as it runs, so no picture would show the fault. (That frames go on once weston does:
# test_host_contract.sh.)
source "$(dirname "$0")/lib.sh" "$@"

start_weston headless 640x480
WAYLAND_DEBUG=client start_wayland_program
kill -STOP "$WESTON_PID"
sleep 0.3
kill -CONT "$WESTON_PID"
# Half a second of frames once weston goes on: the buffers attached again after their releases.
sleep 0.5
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS"
summary=$(python3 "$E2E_DIR/wayland_log.py" reuse "$SCRATCH/program.err") || fail "a buffer was reused while held"
# Three copies held at once: the stop left barslide with none to draw into, so it waited.
[[ "$summary" =~ at\ most\ ([0-9]+)\ held ]] && [ "${BASH_REMATCH[1]}" -ge 3 ] ||
    fail "weston's stop held too few buffers to show anything: $summary"
echo "PASS: $summary"
