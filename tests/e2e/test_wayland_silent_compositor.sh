#!/usr/bin/env bash
# A quit signal ends barslide at once with status 0 while start-up waits for a compositor that
# never answers. (While a compositor that did answer is stopped: test_host_contract.sh.)
source "$(dirname "$0")/lib.sh" "$@"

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
