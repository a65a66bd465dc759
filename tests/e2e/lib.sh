# shellcheck shell=bash
# Shared by the end-to-end scripts: an X server of our own, the program on it, and waits that
# poll with a bound instead of sleeping a guessed time. Sourced as
#   source lib.sh BARSLIDE HELPER_DIR
# Every server picks its own display number or socket, so that scripts can run side by side.
set -euo pipefail

BARSLIDE=$(realpath "$1")
HELPERS=$(realpath "$2")
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRATCH=$(mktemp -d)
SERVER_PID=
WESTON_PID=
PROGRAM_PID=
declare -a CLEANUP_PIDS=()
# Made outside SCRATCH, and removed with it.
declare -a CLEANUP_DIRS=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

ms_now() { echo $(($(date +%s%N) / 1000000)); }

# Ends the program with SIGTERM; fails unless it exits with status 0 and wrote nothing to
# its stderr (program.err).
quit_with_sigterm() {
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 10000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS, not 0"
    [ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
}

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
    end_process "$SERVER_PID"
    rm -rf "$SCRATCH" "${CLEANUP_DIRS[@]}"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# For a test that runs barslide as another user: a copy of it, with the Wayland host's module
# that lies beside it in the build, in a folder of its own that every user may enter (the
# build may lie under a home only its owner may enter). BARSLIDE is the copy from then on, and
# SHARED_DIR its folder.
share_barslide() {
    local module
    SHARED_DIR=$(mktemp -d /tmp/barslide-shared.XXXXXX)
    CLEANUP_DIRS+=("$SHARED_DIR")
    chmod 0755 "$SHARED_DIR"
    cp "$BARSLIDE" "$SHARED_DIR/"
    for module in "$(dirname "$BARSLIDE")"/*.so; do [ ! -e "$module" ] || cp "$module" "$SHARED_DIR/"; done
    BARSLIDE=$SHARED_DIR/$(basename "$BARSLIDE")
}

# Gone, or a zombie waiting for us: either way it runs no more.
process_gone() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}

process_stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# The server has written its display number, a whole line, to the file -displayfd fills.
display_told() { [ -s "$SCRATCH/display" ] && [ -z "$(tail -c 1 "$SCRATCH/display")" ]; }

# Starts an X server, COMMAND with its options, and waits until it answers. The server picks a
# display number no other holds (-displayfd), so that any number of test runs, and a user's own
# displays, share the machine. A number before COMMAND, as scripts once named their display, is
# accepted and ignored.
start_server() {
    [[ $1 =~ ^[0-9]+$ ]] && shift
    unset WAYLAND_DISPLAY WAYLAND_SOCKET
    # The program is to run on this server, even where a Wayland compositor is about.
    export BARSLIDE_BACKEND=x11
    rm -f "$SCRATCH/display"
    "$@" -displayfd 3 3>"$SCRATCH/display" >"$SCRATCH/server.log" 2>&1 &
    SERVER_PID=$!
    told_or_gone() { display_told || process_gone "$SERVER_PID"; }
    wait_for 15000 told_or_gone || true
    display_told || fail "$1 gave no display number within 15 s: $(tail -n 5 "$SCRATCH/server.log")"
    DISPLAY=":$(cat "$SCRATCH/display")"
    export DISPLAY
    wait_for 15000 xdpyinfo || fail "$1 on $DISPLAY did not answer within 15 s"
}

# Xvfb with a screen of SIZE (WxH), and any further Xvfb options; a number first is ignored.
start_xvfb() {
    [[ $1 =~ ^[0-9]+$ ]] && shift
    local size=$1
    shift
    start_server Xvfb -screen 0 "${size}x24" -nolisten tcp -noreset "$@"
}

# Xorg on the dummy video driver, its outputs left for xrandr to set up. Xorg runs as root.
start_xorg_dummy() {
    start_server Xorg -config "$E2E_DIR/xorg-dummy.conf" -noreset -nolisten tcp -logfile "$SCRATCH/xorg.log"
}

# Prints a display number no server holds: the servers here take theirs from the bottom up.
absent_display() {
    local number=999
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number - 1)); done
    echo "$number"
}

stop_server() {
    end_process "$SERVER_PID"
    SERVER_PID=
}

# Openbox as the window manager, once it has taken the screen over and runs its start-up
# command: a window mapped before then (its supporting-WM property is set earlier) may never
# be managed.
start_openbox() {
    openbox --startup "touch $SCRATCH/openbox.ready" >"$SCRATCH/openbox.log" 2>&1 &
    CLEANUP_PIDS+=($!)
    wm_running() { [ -e "$SCRATCH/openbox.ready" ] && [[ $(xprop -root _NET_SUPPORTING_WM_CHECK) == *'window id'* ]]; }
    wait_for 15000 wm_running || fail "openbox did not start: $(cat "$SCRATCH/openbox.log")"
}

# Starts the program and waits until its window is mapped; its output goes to NAME.out and
# NAME.err (program.* unless told) in the scratch folder. A shell without job control starts
# background commands with SIGINT ignored; the program is to get it as from a terminal.
start_program() {
    local name=${1:-program}
    env --default-signal=INT "$BARSLIDE" >"$SCRATCH/$name.out" 2>"$SCRATCH/$name.err" &
    PROGRAM_PID=$!
    wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" ||
        fail "barslide showed no window within 15 s: $(cat "$SCRATCH/$name.err")"
}

# Waits up to MS milliseconds until PID's window lies at X Y with size W H (one string).
wait_window_at() {
    local pid=$1 ms=$2 want=$3
    window_at() { [ "$("$HELPERS/xprobe" window "$pid" | cut -d' ' -f2-)" = "$want" ]; }
    wait_for "$ms" window_at || fail "barslide's window (id x y w h) is $("$HELPERS/xprobe" window "$pid"), not at $want"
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
    "$HELPERS/damage_recorder" "$file" >"$SCRATCH/recorder.out" 2>&1 &
    CLEANUP_PIDS+=($!)
    wait_for 10000 grep -q ready "$SCRATCH/recorder.out" || fail "the damage recorder did not start"
}

# Waits until the damage record in FILE holds, after its first FROM lines (0 unless told), an
# update of the whole WIDTH x HEIGHT screen (the window's map: the server paints its black
# background) and after it a smaller one: a frame's band, so start-up is over and the program
# is in its event loop.
wait_first_band() {
    local file=$1 width=$2 height=$3 from=${4:-0}
    first_band() {
        awk -v full="0 0 $width $height" -v from="$from" '
            NR > from && $3" "$4" "$5" "$6 == full {whole = 1}
            NR > from && whole && $3" "$4" "$5" "$6 != full {found = 1}
            END {exit !found}' "$file"
    }
    wait_for 15000 first_band || fail "no frame reached the screen within 15 s"
}

# A screenshot of the whole screen, NAME.xwd in the scratch folder.
shoot() { xwd -root -silent >"$SCRATCH/$1.xwd"; }

frames() { python3 "$E2E_DIR/frames.py" "$@"; }

# Starts watching the current display for new top-level windows; end_window_watch stops it and
# sets WINDOWS_CREATED to what it saw: "created ID" for each window any client made in between.
start_window_watch() {
    "$HELPERS/xprobe" watch >"$SCRATCH/watch.log" &
    WATCH_PID=$!
    CLEANUP_PIDS+=("$WATCH_PID")
    wait_for 10000 grep -q ready "$SCRATCH/watch.log" || fail "the window watch did not start"
}

end_window_watch() {
    kill -TERM "$WATCH_PID"
    wait "$WATCH_PID" || fail "the window watch failed"
    WINDOWS_CREATED=$(grep created "$SCRATCH/watch.log" || true)
}

# Starts weston with BACKEND (headless, or x11 on the current X display), an output of SIZE
# (WxH) and any further weston options, in a runtime directory of our own, and waits until it
# answers. The program is then to
# run on it: WAYLAND_DISPLAY names it and BARSLIDE_BACKEND asks for Wayland.
start_weston() {
    local backend=$1 size=$2
    shift 2
    export XDG_RUNTIME_DIR=$SCRATCH/runtime WAYLAND_DISPLAY=wayland-bs-$$ BARSLIDE_BACKEND=wayland
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # --debug offers the screenshooter.
    weston --backend="$backend-backend.so" --use-pixman --debug --no-config --width="${size%x*}" \
        --height="${size#*x}" --socket="$WAYLAND_DISPLAY" "$@" >"$SCRATCH/weston.log" 2>&1 &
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

# The hosts as one kind of thing, for the host contract's table: start_display HOST SIZE, then
# the program on it, its frames and pictures, and the server stopped, continued or ended, each
# the same call on every host. HOST is x11 (Xvfb) or wayland (weston's headless backend);
# "--seat" before SIZE gives weston a keyboard and pointer that xdotool drives: its X11 backend,
# in an Xvfb of SEAT_SCREEN (1024x768 unless set), the pointer over weston's window. Further
# arguments go to the server.
start_display() {
    DISPLAY_HOST=$1
    shift
    local seat=
    [ "$1" != --seat ] || { seat=1 && shift; }
    DISPLAY_SIZE=$1
    shift
    case $DISPLAY_HOST in
    x11)
        start_xvfb "$DISPLAY_SIZE" "$@"
        # Every present, as the server's DAMAGE extension sees it.
        DAMAGE_LOG=$SCRATCH/damage.log
        start_damage_recorder "$DAMAGE_LOG"
        ;;
    wayland)
        if [ -n "$seat" ]; then
            start_xvfb "${SEAT_SCREEN:-1024x768}"
            start_weston x11 "$DISPLAY_SIZE" "$@"
            local window
            window=$(xdotool search --sync --class "Weston Compositor" | sed -n 1p)
            xdotool mousemove 10 10 windowfocus --sync "$window"
        else
            start_weston headless "$DISPLAY_SIZE" "$@"
        fi
        ;;
    *) fail "no host $DISPLAY_HOST" ;;
    esac
}

display_pid() { if [ "$DISPLAY_HOST" = wayland ]; then echo "$WESTON_PID"; else echo "$SERVER_PID"; fi; }

# Sends the display server SIGNAL: STOP and CONT hold it and let it go on, others end it.
signal_display() { kill -"$1" "$(display_pid)"; }

# Ends the display server (and the X server weston ran on) and all it had running.
end_display() {
    local pid
    end_process "$PROGRAM_PID"
    PROGRAM_PID=
    for pid in "${CLEANUP_PIDS[@]}"; do end_process "$pid"; done
    CLEANUP_PIDS=()
    end_process "$WESTON_PID"
    WESTON_PID=
    [ -z "${XDG_RUNTIME_DIR:-}" ] || [ "$XDG_RUNTIME_DIR" != "$SCRATCH/runtime" ] || rm -rf "$XDG_RUNTIME_DIR"
    stop_server
}

# Starts the program on the display and waits until its first frame's band is presented: on X11
# the DAMAGE record shows the window's map and then a band; on Wayland weston's screenshot shows
# the bars of one frame, and the protocol log (WAYLAND_DEBUG, on stderr) is kept to read the
# frames from.
start_program_on_display() {
    if [ "$DISPLAY_HOST" = x11 ]; then
        local from
        from=$(wc -l <"$DAMAGE_LOG")
        start_program
        wait_first_band "$DAMAGE_LOG" "${DISPLAY_SIZE%x*}" "${DISPLAY_SIZE#*x}" "$from"
    else
        WAYLAND_DEBUG=client start_wayland_program
    fi
}

# Starts hostile_xproxy.py's CASE between the program and the X server numbered REAL, and the
# program through it (PROGRAM_PID; the proxy's PROXY_PID).
start_program_through_proxy() {
    local name=$1 real=$2
    shift 2
    python3 "$E2E_DIR/hostile_xproxy.py" "$name" "$real" >"$SCRATCH/proxy.out" 2>"$SCRATCH/proxy.err" &
    PROXY_PID=$!
    CLEANUP_PIDS+=("$PROXY_PID")
    wait_for 10000 test -s "$SCRATCH/proxy.out" || fail "$name: the proxy did not listen: $(cat "$SCRATCH/proxy.err")"
    DISPLAY=":$(head -n 1 "$SCRATCH/proxy.out")" env --default-signal=INT "$BARSLIDE" "$@" \
        >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
    PROGRAM_PID=$!
}

# What the program wrote to stderr but for the protocol log.
program_said() { grep -v '^\[' "$SCRATCH/program.err" || true; }

# How many frames have been presented so far, in the DAMAGE record or the protocol log.
frames_presented() { presented_areas | count_frames; }

# The frames in a record of damaged areas (lines of server ms, client µs, x, y, w, h; FILE or
# standard input): a frame's areas come together, frames 50 ms apart.
count_frames() {
    awk 'NR == 1 || $1 - start >= 25 { frames++; start = $1 } END { print frames + 0 }' "$@"
}

# The frames' damaged areas as the damage recorder writes them (second, ms, x, y, w, h).
presented_areas() {
    if [ "$DISPLAY_HOST" = x11 ]; then
        cat "$DAMAGE_LOG"
    else
        # [ms.us]  -> wl_surface@N.damage_buffer(x, y, w, h)
        awk '/-> wl_surface@[0-9]+\.damage_buffer\(/ {
            gsub(/[][(),]/, " "); split($1, t, "."); sub(/.*damage_buffer/, "", $0)
            split($0, r, " "); printf "%d %d %d %d %d %d\n", t[1], t[1] * 1000 + t[2], r[1], r[2], r[3], r[4] }' \
            "$SCRATCH/program.err"
    fi
}

# The whole screen as FILE (XWD on X11, binary PPM on Wayland; frames.py reads both).
shoot_display() {
    if [ "$DISPLAY_HOST" = x11 ]; then xwd -root -silent >"$1"; else weston_shot "$1"; fi
}

# The screenshot shows one frame of the bars and nothing else; prints its i.
display_shows_bars() { shoot_display "$SCRATCH/bars.img" && frames shot "$SCRATCH/bars.img"; }
