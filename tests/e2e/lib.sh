# shellcheck shell=bash
# Shared by the end-to-end scripts: an X server of our own, the program on it, and waits that
# poll with a bound instead of sleeping a guessed time. Sourced as
#   source lib.sh BARSLIDE HELPER_DIR
# Each script takes a display number of its own, so that scripts can run side by side.
set -euo pipefail

BARSLIDE=$(realpath "$1")
HELPERS=$(realpath "$2")
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRATCH=$(mktemp -d)
XVFB_PID=
WESTON_PID=
PROGRAM_PID=
declare -a CLEANUP_PIDS=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

ms_now() { echo $(($(date +%s%N) / 1000000)); }

# Polls COMMAND every 20 ms until it succeeds or MS milliseconds have passed.
wait_for() {
    local ms=$1
    shift
    local deadline=$(($(ms_now) + ms))
    until "$@" >/dev/null 2>&1; do
        (($(ms_now) < deadline)) || return 1
        sleep 0.02
    done
}

end_process() {
    local pid=$1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    wait_for 3000 process_gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local pid
    end_process "$PROGRAM_PID"
    for pid in "${CLEANUP_PIDS[@]}"; do end_process "$pid"; done
    end_process "$WESTON_PID"
    end_process "$XVFB_PID"
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Gone, or a zombie waiting for us: either way it runs no more.
process_gone() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}

process_stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# Answers on :$1, and the server there is ours (its lock file holds our server's pid).
xvfb_ours() {
    [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$XVFB_PID" ] && DISPLAY=":$1" xdpyinfo >/dev/null 2>&1
}

xvfb_settled() { xvfb_ours "$1" || process_gone "$XVFB_PID"; }

# Starts Xvfb with a screen of SIZE (WxH), and any further Xvfb options, and waits until it
# answers. Each script names a display :NUMBER of its own; when another server holds it (the
# tests of another checkout running at the same time), the server picks a free one instead.
start_xvfb() {
    local number=$1 size=$2
    shift 2
    unset WAYLAND_DISPLAY WAYLAND_SOCKET
    # The program is to run on this server, even where a Wayland compositor is about.
    export BARSLIDE_BACKEND=x11
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >"$SCRATCH/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_for 15000 xvfb_settled "$number" || fail "Xvfb on :$number did not answer within 15 s"
    if xvfb_ours "$number"; then
        export DISPLAY=":$number"
        return
    fi
    wait "$XVFB_PID" 2>/dev/null || true
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$SCRATCH/display" \
        >"$SCRATCH/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_for 15000 test -s "$SCRATCH/display" || fail "Xvfb found no free display: $(cat "$SCRATCH/xvfb.log")"
    export DISPLAY=":$(cat "$SCRATCH/display")"
    wait_for 15000 xdpyinfo || fail "Xvfb on $DISPLAY did not answer within 15 s"
}

# Starts the program and waits until its window is mapped. A shell without job control starts
# background commands with SIGINT ignored; the program is to get it as from a terminal.
start_program() {
    env --default-signal=INT "$BARSLIDE" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
    PROGRAM_PID=$!
    wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" ||
        fail "barslide showed no window within 15 s: $(cat "$SCRATCH/program.err")"
}

# Waits up to MS milliseconds for PID (a child of ours) to end; sets EXIT_STATUS and
# ELAPSED_MS. Fails if it did not end.
wait_exit() {
    local pid=$1 ms=$2 start
    start=$(ms_now)
    wait_for "$ms" process_gone "$pid" || fail "process $pid still runs after $ms ms"
    ELAPSED_MS=$(($(ms_now) - start))
    EXIT_STATUS=0
    wait "$pid" || EXIT_STATUS=$?
}

# Starts the damage recorder on the current display, writing to FILE; waits until it records.
start_damage_recorder() {
    local file=$1
    "$HELPERS/damage_recorder" "$file" >"$SCRATCH/recorder.out" &
    CLEANUP_PIDS+=($!)
    wait_for 10000 grep -q ready "$SCRATCH/recorder.out" || fail "the damage recorder did not start"
}

# Waits until the damage record in FILE holds an update smaller than the WIDTH x HEIGHT
# screen: a frame's band, so start-up is over and the program is in its event loop.
wait_first_band() {
    local file=$1 width=$2 height=$3
    first_band() { awk -v full="0 0 $width $height" '$3" "$4" "$5" "$6 != full {found = 1} END {exit !found}' "$file"; }
    wait_for 15000 first_band || fail "no frame reached the screen within 15 s"
}

frames() { python3 "$E2E_DIR/frames.py" "$@"; }

# Starts weston with BACKEND (headless, or x11 on the current X display) and an output of SIZE
# (WxH) in a runtime directory of our own, and waits until it answers. The program is then to
# run on it: WAYLAND_DISPLAY names it and BARSLIDE_BACKEND asks for Wayland.
start_weston() {
    local backend=$1 size=$2
    export XDG_RUNTIME_DIR=$SCRATCH/runtime WAYLAND_DISPLAY=wayland-bs-$$ BARSLIDE_BACKEND=wayland
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # --debug offers the screenshooter.
    weston --backend="$backend-backend.so" --use-pixman --debug --no-config --width="${size%x*}" \
        --height="${size#*x}" --socket="$WAYLAND_DISPLAY" >"$SCRATCH/weston.log" 2>&1 &
    WESTON_PID=$!
    wait_for 15000 weston-info || fail "weston did not answer within 15 s: $(tail -n 5 "$SCRATCH/weston.log")"
}

# Takes weston's screenshot as the binary PPM FILE.
weston_shot() {
    local dir
    dir=$(mktemp -d "$SCRATCH/shot.XXXX")
    (cd "$dir" && weston-screenshooter) || return 1
    convert "$dir"/*.png -depth 8 "ppm:$1"
    rm -rf "$dir"
}

# The screenshot shows one frame of the bars and nothing else; prints its i.
weston_shows_bars() {
    weston_shot "$SCRATCH/bars.ppm" && frames shot "$SCRATCH/bars.ppm"
}

# Starts the program on the Wayland compositor, with no X display to fall back on, and waits
# until the compositor shows its bars.
start_wayland_program() {
    env -u DISPLAY --default-signal=INT "$BARSLIDE" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
    PROGRAM_PID=$!
    wait_for 15000 weston_shows_bars ||
        fail "weston showed no bars within 15 s: $(cat "$SCRATCH/program.err")"
}
