#!/usr/bin/env bash
# A quit signal ends barslide at once with status 0 while weston is stopped: by then every copy
# of the port's pixels is held, and the frame that comes due waits for a release inside its
# drawing. Nothing is said, and nothing is waited for on the way out. So it does while start-up
# waits for a compositor that never answers.
source "$(dirname "$0")/lib.sh" "$@"

for signal in TERM INT HUP; do
    start_weston headless 640x480
    start_wayland_program
    kill -STOP "$WESTON_PID"
    # Ten frames' time: the copies run out after three.
    sleep 0.5
    kill -"$signal" "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 3000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "SIG$signal: exit status $EXIT_STATUS, wanted 0"
    [ "$ELAPSED_MS" -le 100 ] || fail "SIG$signal: ended $ELAPSED_MS ms after the signal, wanted within 100"
    [ ! -s "$SCRATCH/program.err" ] || fail "SIG$signal: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
    echo "SIG$signal with weston stopped: status 0 after $ELAPSED_MS ms"
    end_process "$WESTON_PID"
    WESTON_PID=
    rm -rf "$XDG_RUNTIME_DIR"
done
python3 "$E2E_DIR/wayland_peer.py" silent "$BARSLIDE" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
client() { pgrep -P "$PROGRAM_PID" >/dev/null; }
wait_for 5000 client || fail "the silent compositor started no client"
sleep 0.5
kill -TERM "$(pgrep -P "$PROGRAM_PID")"
wait_exit "$PROGRAM_PID" 3000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM at start-up: exit status $EXIT_STATUS, wanted 0: $(cat "$SCRATCH/program.err")"
[ "$ELAPSED_MS" -le 100 ] || fail "SIGTERM at start-up: ended $ELAPSED_MS ms after the signal, wanted within 100"
echo "SIGTERM while start-up waits for a silent compositor: status 0 after $ELAPSED_MS ms"
echo "PASS"
