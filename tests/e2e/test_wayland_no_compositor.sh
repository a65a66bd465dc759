#!/usr/bin/env bash
# How barslide chooses its display, when it cannot have one: one line on stderr and status 1,
# whether it looked for either kind or was told which to use. Neither named; Wayland asked for
# with no compositor at the socket, or with no runtime directory to find it in; a compositor and
# an X server both named and both unreachable (both reasons, on the one line); a backend that
# does not exist.
source "$(dirname "$0")/lib.sh" "$@"

mkdir -m 0700 "$SCRATCH/runtime"
none="WAYLAND_DISPLAY=wayland-bs-none XDG_RUNTIME_DIR=$SCRATCH/runtime"
absent=$(absent_display)
# Each case: the environment, then what its line must say.
cases=(
    "-u BARSLIDE_BACKEND|no display: neither WAYLAND_DISPLAY nor DISPLAY is set"
    "BARSLIDE_BACKEND=wayland $none|cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-bs-none: "
    "BARSLIDE_BACKEND=wayland WAYLAND_DISPLAY=wayland-bs-none|XDG_RUNTIME_DIR is not set"
    "-u BARSLIDE_BACKEND $none DISPLAY=:$absent|at WAYLAND_DISPLAY=wayland-bs-none: No such file or directory; cannot reach the X server at DISPLAY=:$absent"
    "BARSLIDE_BACKEND=sdl|BARSLIDE_BACKEND=sdl names no backend"
)
for entry in "${cases[@]}"; do
    environment=${entry%%|*} wanted=${entry#*|}
    status=0
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR $environment timeout 20 "$BARSLIDE" \
        >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ "$status" -ne 124 ] || fail "$environment: still running 20 s after start"
    [ "$status" -eq 1 ] || fail "$environment: exit status $status, wanted 1"
    lines=$(wc -l <"$SCRATCH/err")
    [ "$lines" -eq 1 ] || fail "$environment: $lines lines on stderr, wanted 1: $(cat "$SCRATCH/err")"
    grep -qF "$wanted" "$SCRATCH/err" || fail "$environment: stderr does not say '$wanted': $(cat "$SCRATCH/err")"
    [ ! -s "$SCRATCH/out" ] || fail "$environment: barslide wrote to stdout: $(cat "$SCRATCH/out")"
    echo "$environment: status 1, $(cat "$SCRATCH/err")"
done
echo "PASS"
