#!/usr/bin/env bash
# barslide as a hack of the real xscreensaver, which starts it with --root and its window in
# XSCREENSAVER_WINDOW: once xscreensaver blanks, the window it hands over shows the model's
# frames; when xscreensaver selects the next hack it ends barslide with SIGTERM, and
# barslide's status is 0 (as xscreensaver reports it). Its settings window runs barslide in
# its preview, a small window handed over with --root --window-id ID: the preview shows the
# model's frames for its width. xscreensaver refuses to run as root: it runs here as nobody,
# with a home of its own, and the barslide it starts is a copy nobody can reach (the build may
# lie under a home only its owner may enter).
source "$(dirname "$0")/lib.sh" "$@"

home=$SCRATCH/home
as_user=()
user=$(id -un)
if [ "$(id -u)" -ne 0 ]; then
    mkdir "$home"
else
    command -v setpriv >/dev/null || { echo "SKIP: xscreensaver refuses root, and setpriv is missing to run it as nobody"; exit 77; }
    share_barslide
    home=$SHARED_DIR/home
    mkdir "$home"
    chown nobody "$home"
    user=nobody
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    started=$(env HOME="$home" "${as_user[@]}" "$BARSLIDE" --version 2>&1) ||
        { echo "SKIP: nobody cannot run barslide even from $SHARED_DIR: $started"; exit 77; }
fi

start_xvfb 800x600
cat >"$home/.xscreensaver" <<END
mode: one
selected: 0
timeout: 1:00:00
cycle: 0
lock: False
splash: False
fade: False
unfade: False
programs: $BARSLIDE --root \\n\\
END
command_as_user() { (saver "$@"); }
# Run as `saver COMMAND &`, $! is the command's own process (env and setpriv exec it).
saver() { exec env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$home" "${as_user[@]}" "$@"; }
saver xscreensaver -no-splash -verbose >"$SCRATCH/xscreensaver.log" 2>&1 &
CLEANUP_PIDS+=($!)
wait_for 15000 command_as_user xscreensaver-command -version || fail "xscreensaver did not start: $(tail -n 5 "$SCRATCH/xscreensaver.log")"

# Sets HACK_PID and HACK_WINDOW from the FROM-th launch of barslide xscreensaver logged.
hack_launched() {
    local line
    line=$(grep -F "forked \"$BARSLIDE --root\" in pid" "$SCRATCH/xscreensaver.log" | sed -n "${1}p")
    [[ $line =~ in\ pid\ ([0-9]+)\ on\ window\ (0x[0-9a-f]+) ]] || return 1
    HACK_PID=${BASH_REMATCH[1]} HACK_WINDOW=${BASH_REMATCH[2]}
}
shows_bars() { xwd -id "$HACK_WINDOW" -silent >"$SCRATCH/window.xwd" && frames shot "$SCRATCH/window.xwd"; }

command_as_user xscreensaver-command -activate >/dev/null
wait_for 15000 hack_launched 1 || fail "xscreensaver launched no barslide: $(tail -n 5 "$SCRATCH/xscreensaver.log")"
handed=$(tr '\0' '\n' <"/proc/$HACK_PID/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[ "$((handed))" -eq "$((HACK_WINDOW))" ] || fail "xscreensaver handed over window '$handed', not $HACK_WINDOW"
wait_for 10000 shows_bars || fail "xscreensaver's window shows no model frame: $(frames shot "$SCRATCH/window.xwd" 2>&1; tail -n 5 "$SCRATCH/xscreensaver.log")"
first=$HACK_PID

command_as_user xscreensaver-command -select 1 >/dev/null
ended() { grep -q "child pid $first (.*) exited" "$SCRATCH/xscreensaver.log"; }
wait_for 10000 ended || fail "xscreensaver saw no end of barslide (pid $first): $(tail -n 5 "$SCRATCH/xscreensaver.log")"
said=$(grep "child pid $first " "$SCRATCH/xscreensaver.log")
[[ $said == *"with status 0" ]] || fail "xscreensaver says: $said"
wait_for 15000 hack_launched 2 || fail "xscreensaver launched no second barslide"
wait_for 10000 shows_bars || fail "the second window shows no model frame: $(frames shot "$SCRATCH/window.xwd" 2>&1)"
command_as_user xscreensaver-command -deactivate >/dev/null
wait_for 10000 process_gone "$HACK_PID" || fail "barslide still runs once xscreensaver stopped blanking"

saver xscreensaver-settings >"$SCRATCH/settings.log" 2>&1 &
CLEANUP_PIDS+=($!)
settings=$!
# Sets HACK_PID and HACK_WINDOW from the barslide the preview runs, once it runs (on this
# display: other runs of this test may have theirs).
preview_runs() {
    local pid arguments
    for pid in $(pgrep -u "$user" -x barslide); do
        grep -qzx "DISPLAY=$DISPLAY" "/proc/$pid/environ" 2>/dev/null || continue
        arguments=$(tr '\0' ' ' <"/proc/$pid/cmdline") || continue
        [[ $arguments =~ --window-id\ (0x[0-9A-Fa-f]+) ]] || continue
        HACK_PID=$pid HACK_WINDOW=${BASH_REMATCH[1]}
        return 0
    done
    return 1
}
wait_for 20000 preview_runs || fail "xscreensaver-settings ran no barslide in its preview: $(tail -n 5 "$SCRATCH/settings.log")"
wait_for 10000 shows_bars || fail "the preview shows no model frame: $(frames shot "$SCRATCH/window.xwd" 2>&1; tail -n 5 "$SCRATCH/settings.log")"
preview=$(xwininfo -id "$HACK_WINDOW" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
end_process "$settings"
wait_for 10000 process_gone "$HACK_PID" || fail "the preview's barslide still runs once the settings window is gone"
echo "PASS: xscreensaver's window showed the model's frames; barslide ended with status 0 on its SIGTERM ($said); its settings' $preview preview showed them too"
