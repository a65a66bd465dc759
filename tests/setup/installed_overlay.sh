#!/usr/bin/env bash
# The Debian package's program, installed, as swayidle runs it: the .deb unpacked into a root
# of its own (not the machine's /usr), its /usr/games/barslide --overlay on a headless sway as
# an unprivileged user shows the bars over another client's full-screen window, from a process
# for the output that is the installed program with the installed Wayland module, and SIGTERM
# ends it with status 0.
# Usage: installed_overlay.sh DEB (package.sh runs it on the package it has made). Status 77
# where sway or grim is not installed.
set -euo pipefail
deb=$(realpath "$1")
# lib.sh's program is the unpacked one, set below; its helpers' folder is not used here.
source "$(dirname "$0")/../e2e/lib.sh" "$deb" "$(dirname "$deb")"
source "$E2E_DIR/wlroots_lib.sh"
need_tools sway swaymsg grim

# The unpacked tree as an installed one has it: folders 0755 (dpkg-deb -x keeps the package's
# modes), under a scratch folder the session's user can pass through (wlroots_lib.sh opens it).
root=$SCRATCH/root
mkdir -m 0755 "$root"
dpkg-deb -x "$deb" "$root"
BARSLIDE=$root/usr/games/barslide
module=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/barslide/wayland-host.so

start_sway 640x480
start_client_window
swaymsg '[app_id=covering] fullscreen enable' >/dev/null
! shows_bars HEADLESS-1 >/dev/null 2>&1 || fail "foot's window shows the bars before barslide runs"
start_layer_program --overlay
wait_bars HEADLESS-1 "the installed barslide --overlay over foot's full-screen window"

# The bars came from the output's process, which is this installed program with this tree's
# module (not a build's, nor another installed copy). Its process name and command line are
# what the README's pkill lines match.
output_process=$(pgrep -P "$PROGRAM_PID" -x barslide) ||
    fail "the installed barslide --overlay started no process for the output: $(pgrep -a -P "$PROGRAM_PID")"
for pid in "$PROGRAM_PID" "$output_process"; do
    [ "$(readlink "/proc/$pid/exe")" = "$BARSLIDE" ] || fail "process $pid runs $(readlink "/proc/$pid/exe"), not $BARSLIDE"
done
grep -qF " $module" "/proc/$output_process/maps" ||
    fail "the output's process has not loaded $module: $(grep -F wayland-host "/proc/$output_process/maps" | head -n 1)"
command_line=$(tr '\0' ' ' <"/proc/$output_process/cmdline" | sed 's/ $//')
[ "$command_line" = "$BARSLIDE --overlay --output=HEADLESS-1" ] ||
    fail "the output's process was started as '$command_line'"

quit_with_sigterm
! kill -0 "$output_process" 2>/dev/null || fail "the output's process $output_process outlived SIGTERM to barslide"
echo "PASS: the installed /usr/games/barslide --overlay, unpacked from $(basename "$deb"), drew the bars over a full-screen window on sway's output with its own module (output process: $command_line); SIGTERM, status 0"
