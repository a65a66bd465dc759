#!/usr/bin/env bash
# A quit signal ends barslide at once, status 0, while its X server is stopped, whichever way
# its frames go: presented (Present over shared memory), put from shared memory, put with their
# pixels (no MIT-SHM: the socket fills within a few seconds), or over TCP. Signalled both inside the
# frames' wait for the server and past it. (The bound is generous: the machine is shared; the
# time each took is printed.) Under the sanitizers, where a wait inside presenting is fatal,
# this is also the test that a frame finding the socket full owes its areas and does not wait.
source "$(dirname "$0")/lib.sh" "$@"

# A sanitized build takes a preload that does not come before its runtime.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

WIDTH=640 HEIGHT=480
# path | Xvfb options | preload of the program | signal | seconds stopped before it
CASES=(
    "present|||term|1.5"
    "shared puts||hide-present|term|1.5"
    "plain puts|-extension MIT-SHM||term|0.3"
    "plain puts|-extension MIT-SHM||term|4"
    "plain puts|-extension MIT-SHM||int|4"
    "plain puts|-extension MIT-SHM||hup|4"
    "tcp|-listen tcp||term|4"
    "tcp, plain puts|-listen tcp -extension MIT-SHM||term|4"
)
summary=()
for row in "${CASES[@]}"; do
    IFS='|' read -r path options preload signal stopped <<<"$row"
    # shellcheck disable=SC2086
    start_xvfb ${WIDTH}x${HEIGHT} $options
    start_damage_recorder "$SCRATCH/damage.log"
    from=$(wc -l <"$SCRATCH/damage.log")
    (
        [[ $path == tcp* ]] && DISPLAY="localhost${DISPLAY}"
        [ "$preload" = hide-present ] && export LD_PRELOAD="$HELPERS/held_signals.so" HELD_HIDE_PRESENT=1 HELD_MS=0
        exec env --default-signal=INT "$BARSLIDE" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err"
    ) &
    PROGRAM_PID=$!
    wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT "$from"
    kill -STOP "$SERVER_PID"
    sleep "$stopped"
    process_gone "$PROGRAM_PID" && fail "$path: barslide ended while the server was stopped: $(cat "$SCRATCH/program.err")"
    signalled=$(ms_now)
    kill -"${signal^^}" "$PROGRAM_PID"
    wait_for 2000 process_gone "$PROGRAM_PID" ||
        fail "$path: barslide still runs 2 s after SIG${signal^^}, the server stopped $stopped s before"
    took=$(($(ms_now) - signalled))
    EXIT_STATUS=0
    wait "$PROGRAM_PID" || EXIT_STATUS=$?
    PROGRAM_PID=
    kill -CONT "$SERVER_PID"
    [ "$EXIT_STATUS" -eq 0 ] || fail "$path: SIG${signal^^} with the server stopped $stopped s: status $EXIT_STATUS"
    [ ! -s "$SCRATCH/program.err" ] || fail "$path: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
    summary+=("$path, SIG${signal^^} after $stopped s: $took ms")
    end_process "${CLEANUP_PIDS[-1]}"
    stop_server
done
printf '%s\n' "${summary[@]}"
echo "PASS: a quit signal ended barslide with the server stopped, on every path"
