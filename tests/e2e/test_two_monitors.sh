#!/usr/bin/env bash
# Two monitors side by side on Xorg's dummy driver, of different sizes: barslide covers exactly
# the primary one and leaves every pixel of the rest of the screen as the root painted it; when
# the other monitor becomes the primary, the window moves there and takes its size.
source "$(dirname "$0")/lib.sh" "$@"

ROOT_COLOUR=3060a0
start_xorg_dummy
xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary
xrandr --addmode DUMMY1 800x600
xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0
xrandr --listmonitors | grep -q '^Monitors: 2' || fail "the dummy driver gave no two monitors: $(xrandr --listmonitors)"
read -r width height < <(xdpyinfo | awk '/dimensions:/ {split($2, s, "x"); print s[1], s[2]}')
[ "$width x $height" = "1824 x 768" ] || fail "the screen is ${width}x$height, not 1824x768"
xsetroot -solid "#$ROOT_COLOUR"

# Polls until the screenshot shows the bars over the area X Y W H and the root's colour over
# the areas listed after it, each "X Y W H".
wait_screen() {
    local bars=$1
    shift
    local areas=("$@")
    screen_right() {
        shoot screen && frames bars "$SCRATCH/screen.xwd" $bars || return 1
        for area in "${areas[@]}"; do frames solid "$SCRATCH/screen.xwd" $area $ROOT_COLOUR || return 1; done
    }
    wait_for 3000 screen_right || {
        frames bars "$SCRATCH/screen.xwd" $bars
        for area in "${areas[@]}"; do frames solid "$SCRATCH/screen.xwd" $area $ROOT_COLOUR; done
        fail "the screen is not bars on the primary monitor and the root's colour elsewhere"
    }
}

start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 1024 768"
wait_first_band "$SCRATCH/damage.log" 1024 768
# Several frames on, so that a put outside the window would have shown by now.
sleep 0.5
wait_screen "0 0 1024 768" "1024 0 800 768"
# Nothing at all was drawn outside the primary monitor, not even for a moment.
outside=$(awk '$3 + $5 > 1024 || $4 + $6 > 768' "$SCRATCH/damage.log")
[ -z "$outside" ] || fail "updates outside the primary monitor: $outside"
echo "primary DUMMY0: window $("$HELPERS/xprobe" window "$PROGRAM_PID"), $(wc -l <"$SCRATCH/damage.log") updates all on it"

xrandr --output DUMMY1 --primary
wait_window_at "$PROGRAM_PID" 5000 "1024 0 800 600"
sleep 0.5
wait_screen "1024 0 800 600" "0 0 1024 768" "1024 600 800 168"
echo "primary DUMMY1: window $("$HELPERS/xprobe" window "$PROGRAM_PID")"

kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 5000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/program.err")"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: barslide covers the primary monitor alone and follows it"
