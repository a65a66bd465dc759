#!/usr/bin/env bash
# On an X screen told to draw at scale 2 (the resources' Xft.dpi: 192, or GDK_SCALE=2), barslide's
# window still covers the monitor pixel for pixel and shows the model's bars at twice their size,
# either way, and SIGTERM ends it with status 0. When the resources go back to 96 dpi while it
# runs, it draws at scale 1 again, and at 2 when they go to 192 again: every frame after each
# change is a whole one at one scale, never slivers of the other's bars.
# At Xft.dpi 120 and 144 it draws at 1.25 and 1.5, not rounded to a whole step: the bars'
# edges at their points times the scale, rounded, no grey pixel anywhere; and with the About
# alert open, the alert centred on the screen's points, its frame and content on whole device
# pixels, its text anti-aliased at the device's resolution and no grey outside its text.
# BARSLIDE_E2E_SHOTS=dir keeps the screenshots with the alert as PNG.
source "$(dirname "$0")/lib.sh" "$@"

# A screen whose width and height are whole points at 1.25, 1.5 and 2.
width=1200 height=720
start_xvfb "${width}x${height}"

quit_cleanly() {
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 5000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$1: SIGTERM ended barslide with status $EXIT_STATUS: $(cat "$SCRATCH/program.err")"
    [ ! -s "$SCRATCH/program.err" ] || fail "$1: barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
}

GDK_SCALE=2 start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
doubled_bars_shown() { shoot screen && frames shot "$SCRATCH/screen.xwd" 2 >/dev/null; }
wait_for 3000 doubled_bars_shown ||
    fail "at GDK_SCALE=2 the screen shows no frame of the model at scale 2: $(frames shot "$SCRATCH/screen.xwd" 2 2>&1)"
quit_cleanly "GDK_SCALE=2"

echo "Xft.dpi: 192" | xrdb -merge
start_program
wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
wait_for 3000 doubled_bars_shown ||
    fail "at Xft.dpi 192 the screen shows no frame of the model at scale 2: $(frames shot "$SCRATCH/screen.xwd" 2 2>&1)"
# Each change of Xft.dpi while it runs, checked at every moment after it: screenshots in pairs
# every 0.12 s for about two seconds, each moment a whole frame at the old scale or the new one
# (the pair's other may catch a frame half sent), the new one from the first moment that shows
# it on. Stale slivers of the old scale's bars are neither. Four times each way.
live_change() {
    local old=$1 new=$2 dpi=$3 k shots=()
    echo "Xft.dpi: $dpi" | xrdb -merge
    for ((k = 0; k < 12; k++)); do
        xwd -root -silent >"$SCRATCH/live-$k-a.xwd"
        xwd -root -silent >"$SCRATCH/live-$k-b.xwd"
        shots+=("$SCRATCH/live-$k-a.xwd" "$SCRATCH/live-$k-b.xwd")
        sleep 0.12
    done
    frames change "$old" "$new" "${shots[@]}" >"$SCRATCH/change.out" 2>&1 ||
        fail "after Xft.dpi went to $dpi while it ran: $(cat "$SCRATCH/change.out")"
}
for round in 1 2 3 4; do
    live_change 2 1 96
    live_change 1 2 192
done
live_change 2 1 96
"$HELPERS/xprobe" window "$PROGRAM_PID" | grep -q " 0 0 $width $height$" || fail "the window moved at 96 dpi"
quit_cleanly "Xft.dpi 192, then 96 and back, live"

# The About command's key, and for SCALE the alert's places in device pixels (X Y W H each): its
# content's strip above the text (white), its heavy frame's left side (black), its text item
# and its button, where the labels' anti-aliased edges are.
about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$E2E_DIR/../../resources/barslide.json")
alert_areas() {
    python3 - "$E2E_DIR/../../resources/barslide.json" "$width" "$height" "$1" <<'PY'
import json, sys
alert = next(a for a in json.load(open(sys.argv[1]))["alerts"] if a["id"] == 200)
width, height, scale = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
b = alert["bounds"]
w, h = b["right"] - b["left"], b["bottom"] - b["top"]
left, top = (round(width / scale) - w) // 2, (round(height / scale) - h) // 2
device = lambda p: int(p * scale + 0.5)
def area(x1, y1, x2, y2):
    return f"{device(x1)} {device(y1)} {device(x2) - device(x1)} {device(y2) - device(y1)}"
button, text = (i["bounds"] for i in alert["items"])
at = lambda r: area(left + r["left"], top + r["top"], left + r["right"], top + r["bottom"])
print(area(left, top, left + w, top + text["top"]), area(left - 2, top, left, top + h), at(text), at(button), sep=";")
PY
}

for dpi in 120 144; do
    scale=$(python3 -c "print($dpi / 96)")
    echo "Xft.dpi: $dpi" | xrdb -merge
    start_program
    wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
    scaled_bars_shown() { shoot screen && frames shot "$SCRATCH/screen.xwd" "$scale" >/dev/null; }
    wait_for 3000 scaled_bars_shown ||
        fail "at Xft.dpi $dpi the screen shows no frame of the model at scale $scale: $(frames shot "$SCRATCH/screen.xwd" "$scale" 2>&1)"

    IFS=';' read -r content frame text button < <(alert_areas "$scale")
    xdotool key "ctrl+$about_key"
    # shellcheck disable=SC2086 # each area is four numbers
    alert_shown() {
        shoot alert && frames solid "$SCRATCH/alert.xwd" $content ffffff && frames solid "$SCRATCH/alert.xwd" $frame 000000
    }
    wait_for 3000 alert_shown || fail "at Xft.dpi $dpi the alert is not where the screen's points centre it: $(alert_shown 2>&1)"
    # shellcheck disable=SC2086
    frames text "$SCRATCH/alert.xwd" $text >"$SCRATCH/text.out" 2>&1 ||
        fail "at Xft.dpi $dpi, $(sed 's/^FAIL: //' "$SCRATCH/text.out")"
    # shellcheck disable=SC2086
    frames sharp "$SCRATCH/alert.xwd" $text $button >"$SCRATCH/sharp.out" 2>&1 ||
        fail "at Xft.dpi $dpi with the alert open, $(sed 's/^FAIL: //' "$SCRATCH/sharp.out")"
    echo "Xft.dpi $dpi: alert text $(cat "$SCRATCH/text.out")"
    if [ -n "${BARSLIDE_E2E_SHOTS:-}" ]; then
        mkdir -p "$BARSLIDE_E2E_SHOTS"
        convert "xwd:$SCRATCH/alert.xwd" "$BARSLIDE_E2E_SHOTS/x11-${dpi}dpi.png"
    fi
    quit_cleanly "Xft.dpi $dpi"
done
echo "PASS: at scale 2 the window covers the ${width}x${height} monitor; every frame after each live change of Xft.dpi whole; at 120 and 144 dpi the bars and the alert are drawn at 1.25 and 1.5, sharp"
