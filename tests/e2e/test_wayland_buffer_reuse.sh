#!/usr/bin/env bash
# No wl_buffer is drawn into and attached again while weston still holds it: weston is stopped
# for 300 ms mid-run, so that it releases nothing while the frames come due, and the protocol
# log shows every buffer attached again only after its release. Weston reads a buffer as soon
# as it runs, so no picture would show the fault. (That frames go on once weston does:
# test_host_contract.sh.) Then weston is stopped for 2.5 s, past the second barslide waits for
# a buffer to draw into: the frames go on in fresh buffers (committed while weston is stopped),
# still none reused while held.
source "$(dirname "$0")/lib.sh" "$@"

start_weston headless 640x480
WAYLAND_DEBUG=client start_wayland_program
kill -STOP "$WESTON_PID"
sleep 0.3
kill -CONT "$WESTON_PID"
# Half a second of frames once weston goes on: the buffers attached again after their releases.
sleep 0.5
first=$(weston_shows_bars) || fail "weston shows no bars after it went on"
moved() { now=$(weston_shows_bars) && [ "$now" != "$first" ]; }
wait_for 2000 moved || fail "the bars stayed at $first once weston went on"
commits() { grep -c 'wl_surface@[0-9]*\.commit()' "$SCRATCH/program.err" || true; }
kill -STOP "$WESTON_PID"
sleep 1.5
during=$(commits)
sleep 1
after=$(commits)
kill -CONT "$WESTON_PID"
((after > during)) || fail "no frame committed in the second second of weston's stop ($during, then $after)"
first=$(weston_shows_bars) || fail "weston shows no bars after the long stop"
wait_for 2000 moved || fail "the bars stayed at $first once weston went on after the long stop"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS"
summary=$(python3 "$E2E_DIR/wayland_log.py" reuse "$SCRATCH/program.err") || fail "a buffer was reused while held"
# Three copies held at once: the stop left barslide with none to draw into, so it waited.
[[ "$summary" =~ at\ most\ ([0-9]+)\ held ]] && [ "${BASH_REMATCH[1]}" -ge 3 ] ||
    fail "weston's stop held too few buffers to show anything: $summary"
echo "PASS: $summary"
