#!/usr/bin/env bash
# Without a display to reach barslide cannot start: it says why in one line and exits with 1,
# whether it looked for any display or was told which kind to use.
source "$(dirname "$0")/lib.sh" "$@"

mkdir -m 0700 "$SCRATCH/runtime"
# Each case: the environment, then what its line must say.
cases=(
    "-u BARSLIDE_BACKEND|neither WAYLAND_DISPLAY nor DISPLAY is set"
    "BARSLIDE_BACKEND=wayland WAYLAND_DISPLAY=wayland-bs-none XDG_RUNTIME_DIR=$SCRATCH/runtime|cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-bs-none: "
    "BARSLIDE_BACKEND=x11|DISPLAY is not set"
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
