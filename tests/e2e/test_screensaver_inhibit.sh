#!/usr/bin/env bash
# The screen saver is asked not to start while the program runs, and the same request is taken
# back at the end: a fake screen saver on a session bus of our own sees both, and a fake desktop
# portal on the same bus is not asked. On a bus that has only the portal, the portal's Inhibit
# is asked (the idle flag, the same reason) and its request closed at the end. Without a
# session bus nothing is printed and nothing is started.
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

# Starts a session bus of our own, named NAME, and on it the fakes, each "screensaver" or
# "portal" (their output in NAME.KIND.out); exports its address.
start_bus() {
    local name=$1 kind
    shift
    dbus-daemon --session --nofork --print-address=3 3>"$SCRATCH/$name.bus" >"$SCRATCH/$name.dbus.log" 2>&1 &
    CLEANUP_PIDS+=($!)
    wait_for 10000 test -s "$SCRATCH/$name.bus" || fail "dbus-daemon gave no address: $(cat "$SCRATCH/$name.dbus.log")"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SCRATCH/$name.bus")
    export DBUS_SESSION_BUS_ADDRESS
    for kind in "$@"; do
        # shellcheck disable=SC2046 # the portal's argument, or none
        "$HELPERS/fake_screensaver" $([ "$kind" = portal ] && echo portal) >"$SCRATCH/$name.$kind.out" 2>&1 &
        CLEANUP_PIDS+=($!)
        wait_for 10000 grep -qx ready "$SCRATCH/$name.$kind.out" || fail "the fake $kind did not start: $(cat "$SCRATCH/$name.$kind.out")"
    done
}

# Runs the probe on the current bus until it is granted the inhibition, WHO (a fake's output)
# having seen ASKED; then ends it and waits there for the grant to be taken back, which it sets
# TAKEN_BACK to.
hold_and_release() {
    local who=$1 asked=$2 taken_back probe
    mkfifo "$SCRATCH/probe.in"
    "$HELPERS/inhibit_probe" <"$SCRATCH/probe.in" >"$SCRATCH/probe.out" 2>&1 &
    probe=$!
    CLEANUP_PIDS+=("$probe")
    exec 3>"$SCRATCH/probe.in"
    wait_for 10000 grep -qx "$asked" "$who" || fail "not asked '$asked': $(cat "$who")"
    wait_for 10000 grep -qx inhibited "$SCRATCH/probe.out" || fail "no grant came back: $(cat "$SCRATCH/probe.out")"
    taken_back=$(awk '$1 == "Cookie" {print "UnInhibit", $2} $1 == "Request" {print "Close", $2}' "$who")
    exec 3>&-
    rm "$SCRATCH/probe.in"
    wait_exit "$probe" 10000
    [ "$EXIT_STATUS" -eq 0 ] || fail "the probe ended with status $EXIT_STATUS: $(cat "$SCRATCH/probe.out")"
    wait_for 10000 grep -qx "$taken_back" "$who" || fail "'$taken_back' did not come: $(cat "$who")"
    TAKEN_BACK=$taken_back
}

start_bus both screensaver portal
hold_and_release "$SCRATCH/both.screensaver.out" "Inhibit barslide full-screen animation"
released=$TAKEN_BACK
requests=$(grep -c '^Inhibit ' "$SCRATCH/both.screensaver.out")
[ "$requests" -eq 1 ] || fail "$requests Inhibit calls, wanted 1"
! grep -q '^PortalInhibit' "$SCRATCH/both.portal.out" || fail "the portal was asked though the screen saver answered"

start_bus portal portal
hold_and_release "$SCRATCH/portal.portal.out" "PortalInhibit '' 8 full-screen animation"
closed=$TAKEN_BACK
echo "PASS: the screen saver granted Inhibit and took '$released'; with only the portal, '$closed'; without a bus silent"
