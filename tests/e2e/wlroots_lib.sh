# shellcheck shell=bash
# Compositors on wlroots' headless backend (sway, cage), as an unprivileged user (a user's
# compositor: sway 1.7 refuses to start as root; run by root, the tests run the compositor and
# its clients as nobody, from the scratch folder and with a copy of barslide that nobody can
# reach), in a runtime directory of our own, with grim for pictures and swaymsg
# to ask sway. Sourced after lib.sh.

# Skips the test, status 77, unless every TOOL is installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/ensure-deps test installs it)"; exit 77; }
    done
}

AS_USER=()
if [ "$(id -u)" -eq 0 ]; then
    chmod o+x "$SCRATCH"
    cd "$SCRATCH"
    share_barslide
    AS_USER=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
SWAY_PID=

# XDG_RUNTIME_DIR and HOME of the session's user, in the scratch folder; no display named yet.
private_runtime() {
    export XDG_RUNTIME_DIR=$SCRATCH/runtime HOME=$SCRATCH/home
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    mkdir -p "$HOME"
    [ ${#AS_USER[@]} -eq 0 ] || chown nobody "$XDG_RUNTIME_DIR" "$HOME"
    unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET SWAYSOCK
}

# The compositor's socket in the runtime directory, once it has made one.
wayland_socket() { compgen -G "$XDG_RUNTIME_DIR/wayland-*[0-9]" | head -n 1; }
socket_made() { [ -n "$(wayland_socket)" ]; }

# Sway with every output of MODE (640x480 unless told), once it answers.
start_sway() {
    local mode=${1:-640x480}
    private_runtime
    printf 'output * mode %s\nfocus_follows_mouse no\n' "$mode" >"$SCRATCH/sway.conf"
    chmod o+r "$SCRATCH/sway.conf"
    export BARSLIDE_BACKEND=wayland
    "${AS_USER[@]}" env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$SCRATCH/sway.conf" >"$SCRATCH/sway.log" 2>&1 &
    SWAY_PID=$!
    CLEANUP_PIDS+=("$SWAY_PID")
    sway_told() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" && socket_made; }
    wait_for 15000 sway_told || fail "sway did not start within 15 s: $(tail -n 5 "$SCRATCH/sway.log")"
    SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock")
    WAYLAND_DISPLAY=$(basename "$(wayland_socket)")
    export SWAYSOCK WAYLAND_DISPLAY
    wait_for 15000 swaymsg -t get_outputs || fail "sway's IPC did not answer within 15 s"
}

# COMMAND as the session's user, in the foreground (in the background, "${AS_USER[@]}" CMD &
# makes $! the command itself: setpriv execs it).
as_user() { "${AS_USER[@]}" "$@"; }

# barslide ARGS as the session's user, in the background: PROGRAM_PID; stderr to program.err.
start_layer_program() {
    "${AS_USER[@]}" env --default-signal=INT "$BARSLIDE" "$@" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
    PROGRAM_PID=$!
}

# Output NAME's picture (all outputs when none) as binary PPM FILE.
sway_shot() {
    local file=$1 output=${2:-}
    grim ${output:+-o "$output"} -t ppm "$file" 2>>"$SCRATCH/grim.log"
}

# Output NAME (all outputs when none) shows one frame of the bars and nothing else.
shows_bars() { sway_shot "$SCRATCH/shot.ppm" "${1:-}" && frames shot "$SCRATCH/shot.ppm"; }

# Waits up to 15 s for output NAME to show the bars; fails with WHAT otherwise.
wait_bars() {
    local output=$1 what=$2
    wait_for 15000 shows_bars "$output" ||
        fail "$what shows no bars: $(frames shot "$SCRATCH/shot.ppm" 2>&1 | tail -n 1); barslide said: $(cat "$SCRATCH/program.err")"
}

# A window of another client, full screen on the focused output: foot, the terminal, with
# nothing in it but a shell that waits. Sets CLIENT_PID once sway shows it.
start_client_window() {
    "${AS_USER[@]}" foot --app-id=covering -- sh -c 'sleep 600' >"$SCRATCH/foot.log" 2>&1 &
    CLIENT_PID=$!
    CLEANUP_PIDS+=("$CLIENT_PID")
    wait_for 15000 tree_has '"app_id": "covering"' || fail "foot's window did not appear: $(tail -n 5 "$SCRATCH/foot.log")"
}

# sway's tree of outputs, workspaces and windows holds TEXT.
tree_has() { swaymsg -t get_tree | grep -qF -- "$1"; }
