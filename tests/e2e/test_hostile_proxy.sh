#!/usr/bin/env bash
# barslide through an X server that misbehaves (hostile_xproxy.py between it and Xvfb), one
# case of the proxy's table at a time. A case the proxy marks "bars": past the waits' deadline
# (about a second) the bars go on moving on the real server, as its DAMAGE shows, the program
# writes no line, and SIGTERM ends it with status 0. A case marked "line": one line on stderr
# and status 1, never a signal. "handed-bars": as "bars", drawing into a window another client
# made and handed over (-window-id). "presenting": as "bars", and presenting through Present
# still, after the error the case sends. "shown": as "bars", and a screenshot, one of a few,
# shows one frame of the bars and nothing left of an older one.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480
start_xvfb ${WIDTH}x${HEIGHT}
REAL=${DISPLAY#:}
start_damage_recorder "$SCRATCH/damage.log"
updates() { wc -l <"$SCRATCH/damage.log"; }

run_case() {
    local name=$1 expected=$2 before handed=() host=
    if [ "$expected" = handed-bars ]; then
        coproc HOST { "$HELPERS/xprobe" host "$WIDTH" "$HEIGHT"; }
        host=$HOST_PID
        CLEANUP_PIDS+=("$host")
        read -r -t 10 window <&"${HOST[0]}" || fail "$name: the host client made no window"
        handed=(-window-id "$window")
    fi
    start_program_through_proxy "$name" "$REAL" "${handed[@]}"
    if [ "$expected" = line ]; then
        wait_exit "$PROGRAM_PID" 15000
        PROGRAM_PID=
        [ "$EXIT_STATUS" -eq 1 ] || fail "$name: status $EXIT_STATUS, not 1: $(cat "$SCRATCH/program.err")"
        [ "$(wc -l <"$SCRATCH/program.err")" -eq 1 ] || fail "$name: not one line: $(cat "$SCRATCH/program.err")"
        echo "$name: said: $(cat "$SCRATCH/program.err")"
    else
        # The window is asked for on the real server, which the proxy does not serve twice.
        [ -n "$host" ] || wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" ||
            fail "$name: no window within 15 s: $(cat "$SCRATCH/program.err")"
        # Past the first waits' deadline, and the second's, should one give up in turn.
        sleep 3
        before=$(updates)
        sleep 2
        local moved distinct
        moved=$(($(updates) - before))
        distinct=$(tail -n "$moved" "$SCRATCH/damage.log" | cut -d' ' -f3-6 | sort -u | wc -l)
        ((moved >= 10 && distinct >= 3)) ||
            fail "$name: $moved screen updates in 2 s, $distinct areas: the bars stopped ($(cat "$SCRATCH/proxy.err"))"
        if [ "$expected" = shown ]; then
            # An older frame lands now and then, and shows until the window is shown again
            # whole: a screenshot taken between the two is no fault.
            local shot clean=
            for shot in 1 2 3; do
                if DISPLAY_HOST=x11 display_shows_bars >/dev/null 2>&1; then clean=$shot; break; fi
                sleep 0.3
            done
            [ -n "$clean" ] || fail "$name: the screen is not one frame of the bars: $(frames shot "$SCRATCH/bars.img" 2>&1)"
        fi
        quit_with_sigterm
    fi
    if [ -n "$host" ]; then
        eval "exec ${HOST[1]}>&- ${HOST[0]}<&-"
        wait "$host" || fail "$name: the host client failed"
    fi
    wait_exit "$PROXY_PID" 5000
    echo "$name: $(tr '\n' ' ' <"$SCRATCH/proxy.err")"
    grep -q ': [1-9]' "$SCRATCH/proxy.err" || fail "$name: the proxy's rules matched nothing"
    if [ "$expected" = presenting ]; then
        local presents
        presents=$(sed -n 's/^PresentsAfterError: //p' "$SCRATCH/proxy.err")
        ((presents >= 20)) || fail "$name: $presents presents after the error: Present was given up"
    fi
}

# HOSTILE_CASE=NAME runs that case alone.
while read -r name expected; do
    [ -z "${HOSTILE_CASE:-}" ] || [ "$name" = "$HOSTILE_CASE" ] || continue
    # of their own tests: test_slow_link.sh, test_host_contract.sh's held_buffers,
    # test_present_given_up.sh.
    [ "$expected" != slow ] && [ "$expected" != held ] && [ "$expected" != given-up ] || continue
    run_case "$name" "$expected"
done < <(python3 "$E2E_DIR/hostile_xproxy.py" --list)
echo "PASS: every hostile server case"
