#!/usr/bin/env bash
# The screen saver is asked not to start while the program runs, and the same request is taken
# back at the end: a fake screen saver on a session bus of our own sees both. Without a session
# bus nothing is printed and nothing is started.
source "$(dirname "$0")/lib.sh" "$@"

for variant in "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent" "-u DBUS_SESSION_BUS_ADDRESS"; do
    runtime=$(mktemp -d "$SCRATCH/runtime.XXXX")
    status=0
    # shellcheck disable=SC2086
    env $variant XDG_RUNTIME_DIR="$runtime" "$HELPERS/inhibit_probe" </dev/null >"$SCRATCH/nobus.out" \
        2>"$SCRATCH/nobus.err" || status=$?
    [ "$status" -eq 0 ] || fail "without a bus ($variant): status $status: $(cat "$SCRATCH/nobus.out")"
    [ ! -s "$SCRATCH/nobus.out" ] && [ ! -s "$SCRATCH/nobus.err" ] ||
        fail "without a bus ($variant) it printed: $(cat "$SCRATCH/nobus.out" "$SCRATCH/nobus.err")"
    [ -z "$(ls -A "$runtime")" ] || fail "without a bus ($variant) it left in XDG_RUNTIME_DIR: $(ls -A "$runtime")"
done

dbus-daemon --session --nofork --print-address=3 3>"$SCRATCH/bus" >"$SCRATCH/dbus.log" 2>&1 &
CLEANUP_PIDS+=($!)
wait_for 10000 test -s "$SCRATCH/bus" || fail "dbus-daemon gave no address: $(cat "$SCRATCH/dbus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SCRATCH/bus")
export DBUS_SESSION_BUS_ADDRESS
"$HELPERS/fake_screensaver" >"$SCRATCH/saver.out" 2>&1 &
CLEANUP_PIDS+=($!)
wait_for 10000 grep -qx ready "$SCRATCH/saver.out" || fail "the fake screen saver did not start: $(cat "$SCRATCH/saver.out")"

mkfifo "$SCRATCH/probe.in"
"$HELPERS/inhibit_probe" <"$SCRATCH/probe.in" >"$SCRATCH/probe.out" 2>&1 &
probe=$!
CLEANUP_PIDS+=("$probe")
exec 3>"$SCRATCH/probe.in"
wait_for 10000 grep -qx "Inhibit barslide full-screen animation" "$SCRATCH/saver.out" ||
    fail "the screen saver was not asked: $(cat "$SCRATCH/saver.out")"
wait_for 10000 grep -qx inhibited "$SCRATCH/probe.out" || fail "no cookie came back: $(cat "$SCRATCH/probe.out")"
cookie=$(awk '$1 == "Cookie" {print $2}' "$SCRATCH/saver.out")
exec 3>&-
wait_exit "$probe" 10000
[ "$EXIT_STATUS" -eq 0 ] || fail "the probe ended with status $EXIT_STATUS: $(cat "$SCRATCH/probe.out")"
wait_for 10000 grep -qx "UnInhibit $cookie" "$SCRATCH/saver.out" ||
    fail "cookie $cookie was not taken back: $(cat "$SCRATCH/saver.out")"
requests=$(grep -c '^Inhibit ' "$SCRATCH/saver.out")
[ "$requests" -eq 1 ] || fail "$requests Inhibit calls, wanted 1"
echo "PASS: Inhibit granted with cookie $cookie and taken back; without a bus silent"
