#!/usr/bin/env bash
# Screen changes while the About alert is asked for or up. A monitor may stay smaller than the
# root (xrandr sets the screen's size and the monitor's mode in two steps, and the second may
# fail or lag), down to a few pixels: barslide's window follows the monitor, and an alert that
# no longer fits there must not cover every pixel of it while it waits for an answer nobody can
# see. After each change the window lies on the monitor and the bars go on being drawn; then a
# run of random changes and keys, as a user's desk might make them, ends the same way.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 8192x8192
start_damage_recorder "$SCRATCH/damage.log"
start_program
sleep 1

MODES=0
# Sets the root to FBxFB_H and the monitor's mode to W x H, by one xrandr for each step.
change() {
    local fb=$1 w=$2 h=$3 name="m$((++MODES))_${2}x${3}"
    xrandr --newmode "$name" 10 "$w" "$w" "$w" "$w" "$h" "$h" "$h" "$h"
    xrandr --addmode screen "$name"
    xrandr --fb "$fb" --output screen --mode "$name" 2>/dev/null || true
}
monitor() { xrandr --listmonitors | awk 'NR == 2 {split($3, a, /[x+]/); sub(/\/.*/, "", a[1]); sub(/\/.*/, "", a[2]); print a[3], a[4], a[1], a[2]}'; }
updates() { wc -l <"$SCRATCH/damage.log"; }
# The window on the monitor, and the bars drawn on it: more than the alert's one or two
# updates a second when it covers everything.
check() {
    local what=$1 before
    wait_window_at "$PROGRAM_PID" 5000 "$(monitor)"
    before=$(updates)
    sleep 2
    (($(updates) - before >= 6)) ||
        fail "$what: $(($(updates) - before)) updates in 2 s on the $(monitor) monitor: frozen"
    ! process_gone "$PROGRAM_PID" || fail "barslide ended: $(cat "$SCRATCH/program.err")"
}

# The alert is asked for on the screen before each change: on the large ones it shows.
#        root       monitor
CASES=("640x480    640 480"
       "644x820    3 7"
       "1024x768   1024 768"
       "1022x876   6 6"
       "2000x1500  359 119"
       "800x600    480 320")
for c in "${CASES[@]}"; do
    read -r fb w h <<<"$c"
    xdotool key ctrl+i
    sleep 0.3
    change "$fb" "$w" "$h"
    check "the alert asked for, then the root $fb with a ${w}x$h monitor"
    # Asked for on the screen as it is now.
    xdotool key Escape ctrl+i
    check "the alert asked for on a ${w}x$h monitor"
    xdotool key Escape
done

RANDOM=19
for k in $(seq 15); do
    case $((RANDOM % 3)) in
    0) w=$((1 + RANDOM % 8)) h=$((1 + RANDOM % 8)) ;;
    *) w=$((1 + RANDOM % 2000)) h=$((1 + RANDOM % 1500)) ;;
    esac
    change "$((w + RANDOM % 300))x$((h + RANDOM % 300))" "$w" "$h"
    case $((RANDOM % 4)) in
    0) xdotool key ctrl+i ;; 1) xdotool key Return ;; 2) xdotool key Escape ;; *) ;;
    esac
    sleep 0.$((RANDOM % 3))
done
xdotool key ctrl+i
check "after fifteen random changes"

quit_with_sigterm
echo "PASS: after every change under the alert the window is on the monitor and the bars move on"
