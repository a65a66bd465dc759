#!/usr/bin/env bash
# Each way the Wayland host fails gives one line that names the cause, status 1, and nothing a
# terminal would obey: a WAYLAND_SOCKET that is no descriptor, or not a socket; too few
# descriptors to share pixels with weston (ulimit -n); a compositor that answers the first
# requests with a protocol error whose message carries terminal escapes, that closes at once,
# or that sends an event its sender does not have.
source "$(dirname "$0")/lib.sh" "$@"

start_weston headless 640x480
# Runs COMMAND with at most FILES descriptors, the standard three open and no others (what the
# test runner left open would count).
limited() {
    local files=$1 fd
    shift
    for fd in $(ls "/proc/$BASHPID/fd"); do
        [ "$fd" -le 2 ] || eval "exec $fd>&-" 2>/dev/null || true
    done
    ulimit -n "$files"
    exec "$@"
}
peer=(python3 "$E2E_DIR/wayland_peer.py")
# Each case: how barslide is run, then what its one line must say.
cases=(
    "env WAYLAND_SOCKET=notanumber|at WAYLAND_SOCKET=notanumber: not a descriptor number"
    "env WAYLAND_SOCKET=0|at WAYLAND_SOCKET=0: the descriptor is not a socket"
    "limited 4|Too many open files"
    "limited 5|Too many open files"
    "limited 6|Too many open files"
    "limited 7|Too many open files"
    "${peer[*]} error|failed: Wayland protocol error: wl_registry@2: error 0: go away?]0;owned??[2J now"
    "${peer[*]} close|failed: lost the connection to the Wayland compositor"
    "${peer[*]} garbage|failed: the connection to the Wayland compositor failed: interface 'wl_display' has no event 9"
)
for entry in "${cases[@]}"; do
    run=${entry%%|*} wanted=${entry#*|}
    status=0
    # shellcheck disable=SC2086
    ($run env -u DISPLAY timeout 20 "$BARSLIDE") </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ "$status" -eq 1 ] || fail "$run: exit status $status, wanted 1: $(cat -v "$SCRATCH/err")"
    lines=$(wc -l <"$SCRATCH/err")
    [ "$lines" -eq 1 ] || fail "$run: $lines lines on stderr, wanted 1: $(cat -v "$SCRATCH/err")"
    grep -qF -- "$wanted" "$SCRATCH/err" || fail "$run: the line does not say '$wanted': $(cat -v "$SCRATCH/err")"
    ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$SCRATCH/err") ||
        fail "$run: the line holds control characters: $(cat -v "$SCRATCH/err")"
    echo "$run: $(cat "$SCRATCH/err")"
done
echo "PASS"
