#!/usr/bin/env bash
# Each way the Wayland host fails gives one line that names the cause, status 1, and nothing a
# terminal would obey: a WAYLAND_SOCKET that is no descriptor, or not a socket; too few
# descriptors to share pixels with weston (ulimit -n); a compositor that answers the first
# requests with a protocol error whose message carries terminal escapes, that closes at once,
# or that sends an event its sender does not have; a first configure, or a later one, of
# 100000x100000, which a Rect cannot hold. A keymap file shorter than the size announced with
# it is one line too, and barslide goes on until SIGTERM (status 0).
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
hostile=(python3 "$E2E_DIR/hostile_compositor.py")
too_large="points, too large (the Toolbox's coordinates are 16-bit: 32767 at most)"
keymap_refused="cannot use the compositor's keymap:"
# Each case: how barslide is run, its exit status, then what its one line must say.
cases=(
    "env WAYLAND_SOCKET=notanumber|1|at WAYLAND_SOCKET=notanumber: not a descriptor number"
    "env WAYLAND_SOCKET=0|1|at WAYLAND_SOCKET=0: the descriptor is not a socket"
    "limited 4|1|Too many open files"
    "limited 5|1|Too many open files"
    "limited 6|1|Too many open files"
    "limited 7|1|Too many open files"
    "${peer[*]} error|1|failed: Wayland protocol error: wl_registry@2: error 0: go away?]0;owned??[2J now"
    "${peer[*]} close|1|failed: lost the connection to the Wayland compositor"
    "${peer[*]} garbage|1|failed: the connection to the Wayland compositor failed: interface 'wl_display' has no event 9"
    "${hostile[*]} huge-configure|1|cannot use the main screen: it is 100000x100000 $too_large"
    "${hostile[*]} huge-reconfigure|1|the main screen changed to 100000x100000 $too_large"
    "${hostile[*]} short-keymap|0|$keymap_refused its file holds 12 of the 1048576 bytes it announces;"
    "${hostile[*]} tiny-keymap|0|$keymap_refused it announces 4294967295 bytes, more than a keymap holds;"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r run want_status wanted <<<"$entry"
    status=0
    # shellcheck disable=SC2086
    ($run env -u DISPLAY timeout 20 "$BARSLIDE") </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ "$status" -eq "$want_status" ] || fail "$run: exit status $status, wanted $want_status: $(cat -v "$SCRATCH/err")"
    lines=$(wc -l <"$SCRATCH/err")
    [ "$lines" -eq 1 ] || fail "$run: $lines lines on stderr, wanted 1: $(cat -v "$SCRATCH/err")"
    grep -qF -- "$wanted" "$SCRATCH/err" || fail "$run: the line does not say '$wanted': $(cat -v "$SCRATCH/err")"
    ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$SCRATCH/err") ||
        fail "$run: the line holds control characters: $(cat -v "$SCRATCH/err")"
    echo "$run: $(cat "$SCRATCH/err")"
done
echo "PASS"
