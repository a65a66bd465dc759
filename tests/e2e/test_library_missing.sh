#!/usr/bin/env bash
# A library loaded when first needed that cannot be loaded then (here a broken copy found
# first through LD_LIBRARY_PATH) is one line naming it, at that moment and not before: the
# keyboard's at the first key ends the program, since no key could be read; the font's at the
# first text, the bus's with a bus and the resource reader's with a resource database on the
# root leave out what they are for, and the bars go on.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480
about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$E2E_DIR/../../resources/barslide.json")

start_xvfb ${WIDTH}x${HEIGHT}
export XDG_RUNTIME_DIR=$SCRATCH/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(300)' "$SCRATCH/bus" &
CLEANUP_PIDS+=($!)
wait_for 5000 test -S "$SCRATCH/bus" || fail "the stand-in bus did not start"

# library | what needs it | the line's start and end | whether the program ends (status 1)
cases=(
    "libxkbcommon.so.0|key||: keys cannot be read|ends"
    "libfontconfig.so.1|text|no usable font: |; text in menus and alerts cannot be drawn|goes on"
    "libsystemd.so.0|bus||; the screen saver is not held off|goes on"
    "libxcb-xrm.so.0|resources||; the resources' Xft.dpi is not read|goes on"
)
for c in "${cases[@]}"; do
    IFS='|' read -r library need start ending outcome <<<"$c"
    broken=$SCRATCH/broken-$need
    mkdir "$broken"
    echo "not a shared object" >"$broken/$library"
    unset DBUS_SESSION_BUS_ADDRESS
    [ "$need" = bus ] && export DBUS_SESSION_BUS_ADDRESS=unix:path=$SCRATCH/bus
    # The root's resource database, which only this case has: its reader is loaded to read it.
    if [ "$need" = resources ]; then
        xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	96" || fail "cannot set the root's resources"
    else
        xprop -root -remove RESOURCE_MANAGER
    fi
    start_damage_recorder "$SCRATCH/damage-$need.log"
    LD_LIBRARY_PATH=$broken start_program "$need"
    wait_first_band "$SCRATCH/damage-$need.log" $WIDTH $HEIGHT
    case $need in
        key)
            [ ! -s "$SCRATCH/$need.err" ] || fail "$library: a line before any key: $(cat "$SCRATCH/$need.err")"
            "$HELPERS/xprobe" keys 24
            ;;
        text)
            [ ! -s "$SCRATCH/$need.err" ] || fail "$library: a line before any text: $(cat "$SCRATCH/$need.err")"
            xdotool key "ctrl+$about_key"
            ;;
    esac
    want="barslide: ${start}cannot load $library: $broken/$library: file too short$ending"
    said() { [ "$(cat "$SCRATCH/$need.err")" = "$want" ]; }
    wait_for 5000 said || fail "$library: stderr is '$(cat "$SCRATCH/$need.err")', not '$want'"
    if [ "$outcome" = ends ]; then
        wait_exit "$PROGRAM_PID" 5000
        [ "$EXIT_STATUS" -eq 1 ] || fail "$library: exit status $EXIT_STATUS, not 1"
    else
        sleep 0.3
        ! process_gone "$PROGRAM_PID" || fail "$library: barslide ended: $(cat "$SCRATCH/$need.err")"
        [ "$(wc -l <"$SCRATCH/$need.err")" -eq 1 ] || fail "$library: more than one line: $(cat "$SCRATCH/$need.err")"
        end_process "$PROGRAM_PID"
    fi
done
echo "PASS: an unloadable keyboard, font, bus or resource library is one line when first needed; only the keyboard's ends the program"
