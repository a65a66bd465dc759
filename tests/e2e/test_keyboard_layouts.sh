#!/usr/bin/env bash
# Command keys on other keyboard layouts, the keys sent as keycodes as a keyboard sends them:
# Ctrl and the Q key quit on a Russian layout, and on "us,ru" with the Russian group locked;
# on a French layout Ctrl+. (Shift and the key right of the comma) is Quit Now. The layout
# changes while barslide runs, after it has read the one before (us, fr, ru in turn): had it
# kept that one, neither the French nor the Russian keys would quit. Xvfb keeps its keymap
# whatever setxkbmap asks, so this runs on Xorg.
source "$(dirname "$0")/lib.sh" "$@"

CONTROL=37 SHIFT=50 Q_KEY=24

start_xorg_dummy
xrandr --output DUMMY0 --mode 1024x768
# The awk scripts read xmodmap's output to the end: one that left early would end xmodmap with
# SIGPIPE, now and then, and pipefail would make that the pipeline's status.
period_key() { xmodmap -pke | awk '$4 != "period" && $5 == "period" && !key {key = $2} END {print key}'; }

for layout in fr ru us,ru; do
    start_damage_recorder "$SCRATCH/damage-$layout.log"
    start_program "$layout"
    wait_first_band "$SCRATCH/damage-$layout.log" 1024 768
    # The Q key alone: the first keymap is read, and nothing happens.
    "$HELPERS/xprobe" keys $Q_KEY
    sleep 0.3
    ! process_gone "$PROGRAM_PID" || fail "$layout: the Q key alone ended barslide: $(cat "$SCRATCH/$layout.err")"

    setxkbmap -layout "$layout"
    # Quit's keys, and the same with one thing changed, which must not quit.
    case $layout in
        ru) keys="$CONTROL $Q_KEY" near="$CONTROL $((Q_KEY + 1))" ;;
        fr) keys="$CONTROL $SHIFT $(period_key)" near="$CONTROL $(period_key)" ;;
        us,ru)
            "$HELPERS/xprobe" group 1 >/dev/null || fail "the Russian group is not locked"
            keys="$CONTROL $Q_KEY" near="$CONTROL $((Q_KEY + 1))"
            ;;
    esac
    "$HELPERS/xprobe" keys $near
    sleep 0.3
    ! process_gone "$PROGRAM_PID" || fail "$layout: keycodes $near ended barslide"
    "$HELPERS/xprobe" keys $keys
    wait_for 5000 process_gone "$PROGRAM_PID" || fail "$layout: keycodes $keys did not quit within 5 s"
    wait_exit "$PROGRAM_PID" 0
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$layout: keycodes $keys: exit status $EXIT_STATUS: $(cat "$SCRATCH/$layout.err")"
    [ ! -s "$SCRATCH/$layout.err" ] || fail "$layout: barslide wrote to stderr: $(cat "$SCRATCH/$layout.err")"
    echo "$layout: keycodes $keys ($(xmodmap -pke | awk -v k="${keys##* }" '$2 == k && !seen {sub(/.*= /, ""); print; seen = 1}')) quit with status 0"
    end_process "${CLEANUP_PIDS[-1]}"
done
echo "PASS: command keys quit on every layout"
