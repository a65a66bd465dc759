#!/usr/bin/env bash
# What a run maps is what it has used: at the first frame on X11 without a session bus, none of
# the bus, font, keyboard or Wayland libraries, no character set converter and, on a server
# whose root holds no resource database, not its reader; a key brings in
# the keyboard's, the About alert's text the font's, and nothing else comes with either. Where
# the environment names a session bus, the bus library comes right after the first frame.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480
bus=libsystemd.so keys="libxkbcommon.so libxkbcommon-x11.so" fonts="libfontconfig.so libfreetype.so"
never="wayland-host.so libwayland-client.so /gconv/ libxcb-xrm.so"

# The program, with the loader writing what it loads to loads.PID in the scratch folder: what
# was loaded and closed again shows there too. It chooses its display itself, as a user's does.
start_traced() { BARSLIDE_BACKEND= LD_DEBUG=files LD_DEBUG_OUTPUT=$SCRATCH/loads start_program "$@"; }

# The shared objects the program has mapped, one path a line; those it has ever loaded.
mapped() { awk '$6 ~ /\.so/ {print $6}' "/proc/$PROGRAM_PID/maps" | sort -u; }
loaded() { grep -o 'file=[^ ]*' "$SCRATCH/loads.$PROGRAM_PID" | sort -u; }

# Whether each of NAMES is mapped.
all_mapped() {
    local objects name
    objects=$(mapped)
    for name in $1; do grep -qF "$name" <<<"$objects" || return 1; done
}

# Fails unless each of WANTED is mapped and none of UNWANTED was ever loaded; WHEN says at which
# point.
expect_mapped() {
    local when=$1 wanted=$2 unwanted=$3 objects name
    objects=$(mapped)
    for name in $wanted; do
        grep -qF "$name" <<<"$objects" || fail "$when: $name is not mapped; mapped are: $(tr '\n' ' ' <<<"$objects")"
    done
    objects=$(loaded)
    for name in $unwanted; do
        ! grep -F "$name" <<<"$objects" || fail "$when: $name was loaded"
    done
}

# The About command's key, from the resource file the program is built with.
about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$E2E_DIR/../../resources/barslide.json")

start_xvfb ${WIDTH}x${HEIGHT}
runtime=$SCRATCH/runtime
mkdir -m 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset DBUS_SESSION_BUS_ADDRESS

start_damage_recorder "$SCRATCH/damage.log"
start_traced
wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT
expect_mapped "at the first frame" "libxcb.so libpixman-1.so" "$bus $keys $fonts $never"

# The Q key alone does nothing but read the keymap.
"$HELPERS/xprobe" keys 24
wait_for 5000 all_mapped "$keys" || true
expect_mapped "after a key" "$keys" "$bus $fonts $never"

xdotool key "ctrl+$about_key"
wait_for 5000 all_mapped "$fonts" || true
expect_mapped "with the About alert" "$keys $fonts" "$bus $never"
xdotool key Return
end_process "$PROGRAM_PID"

# A bus named by its address, by the socket in the runtime folder, and a file there that is no
# socket, which sd-bus would not take for one either. The "bus" takes connections and says
# nothing, so that the connection stays open and the library with it.
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(300)' "$SCRATCH/socket" &
CLEANUP_PIDS+=($!)
wait_for 5000 test -S "$SCRATCH/socket" || fail "the stand-in bus did not start"
for case in "address:yes" "socket:yes" "file:no"; do
    rm -rf "$runtime"/bus
    unset DBUS_SESSION_BUS_ADDRESS
    case ${case%:*} in
        address) export DBUS_SESSION_BUS_ADDRESS=unix:path=$SCRATCH/socket ;;
        socket) ln -s "$SCRATCH/socket" "$runtime/bus" ;;
        file) touch "$runtime/bus" ;;
    esac
    start_damage_recorder "$SCRATCH/damage-${case%:*}.log"
    start_traced "${case%:*}"
    wait_first_band "$SCRATCH/damage-${case%:*}.log" $WIDTH $HEIGHT
    if [ "${case#*:}" = yes ]; then
        # Asked once the first frame is on the screen, at the program's first wait for events.
        wait_for 5000 all_mapped "$bus" || true
        expect_mapped "with a bus named by its ${case%:*}" "$bus" "$keys $fonts $never"
    else
        expect_mapped "with a bus file that is no socket" "" "$bus $keys $fonts $never"
    fi
    [ ! -s "$SCRATCH/${case%:*}.err" ] || fail "${case%:*}: barslide said: $(cat "$SCRATCH/${case%:*}.err")"
    end_process "$PROGRAM_PID"
done
echo "PASS: the first frame maps none of the bus, key, font or Wayland libraries; a key, text and a bus each bring in their own"
