#!/usr/bin/env bash
# barslide as a kiosk: cage (headless, as an unprivileged user) runs it as its one client,
# full screen as on any compositor: the bars on the whole output; SIGTERM ends it with status 0,
# and cage with it.
source "$(dirname "$0")/lib.sh" "$@"
source "$E2E_DIR/wlroots_lib.sh"
need_tools cage grim

private_runtime
# barslide's own status, which cage does not pass on, in a file the user can write.
cat >"$XDG_RUNTIME_DIR/kiosk.sh" <<END
"$BARSLIDE" 2>"$XDG_RUNTIME_DIR/program.err" &
echo \$! >"$XDG_RUNTIME_DIR/program.pid"
wait \$!
echo \$? >"$XDG_RUNTIME_DIR/program.status"
END
"${AS_USER[@]}" env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman BARSLIDE_BACKEND=wayland \
    cage -- sh "$XDG_RUNTIME_DIR/kiosk.sh" >"$SCRATCH/cage.log" 2>&1 &
CAGE_PID=$!
CLEANUP_PIDS+=("$CAGE_PID")
wait_for 15000 socket_made || fail "cage made no socket within 15 s: $(tail -n 5 "$SCRATCH/cage.log")"
WAYLAND_DISPLAY=$(basename "$(wayland_socket)")
export WAYLAND_DISPLAY
shows_bars() { grim -t ppm "$SCRATCH/shot.ppm" 2>"$SCRATCH/grim.log" && frames shot "$SCRATCH/shot.ppm"; }
wait_for 15000 shows_bars ||
    fail "cage shows no bars: $(frames shot "$SCRATCH/shot.ppm" 2>&1 | tail -n 1; cat "$SCRATCH/grim.log" "$XDG_RUNTIME_DIR/program.err" 2>/dev/null)"
size=$(head -c 20 "$SCRATCH/shot.ppm" | sed -n 2p)
kill -TERM "$(cat "$XDG_RUNTIME_DIR/program.pid")"
wait_for 10000 test -s "$XDG_RUNTIME_DIR/program.status" || fail "barslide still runs under cage after SIGTERM"
[ "$(cat "$XDG_RUNTIME_DIR/program.status")" -eq 0 ] || fail "SIGTERM ended barslide under cage with status $(cat "$XDG_RUNTIME_DIR/program.status")"
[ ! -s "$XDG_RUNTIME_DIR/program.err" ] || fail "barslide under cage said: $(cat "$XDG_RUNTIME_DIR/program.err")"
wait_exit "$CAGE_PID" 10000
echo "PASS: under cage the bars cover the whole $size output; SIGTERM ended barslide with status 0, and cage (status $EXIT_STATUS) with it"
