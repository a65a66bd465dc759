#!/usr/bin/env bash
# On weston at scale 2 (its X11 backend, inside Xvfb, for the seat that takes the keys; an
# output of 1024x768 points, 2048x1536 pixels), the screenshot shows the bars at the device's
# resolution: 100 pixels wide, 200 apart, where the model puts them times 2. With the About
# alert open, its text is anti-aliased at that resolution: many levels of grey on the glyphs'
# edges, and 2 by 2 squares of pixels that differ, which no picture drawn at 1x and doubled has.
source "$(dirname "$0")/lib.sh" "$@"

# The About command's key, and its alert's text item on the screen in device pixels (X Y W H).
read -r about_key text_area < <(python3 -c '
import json, sys
resources = json.load(open(sys.argv[1]))
menus = {m["id"]: m for m in resources["menus"]}
alert = next(a for a in resources["alerts"] if a["id"] == 200)
b, item = alert["bounds"], alert["items"][-1]["bounds"]
left, top = (1024 - (b["right"] - b["left"])) // 2, (768 - (b["bottom"] - b["top"])) // 2
print(menus[128]["items"][0]["key"].lower(), 2 * (left + item["left"]), 2 * (top + item["top"]),
      2 * (item["right"] - item["left"]), 2 * (item["bottom"] - item["top"]))' "$E2E_DIR/../../resources/barslide.json")

start_xvfb 2048x1536
start_weston x11 1024x768 --scale=2
weston_window=$(xdotool search --sync --class "Weston Compositor" | sed -n 1p)
xdotool mousemove 10 10 windowfocus --sync "$weston_window"
env -u DISPLAY --default-signal=INT "$BARSLIDE" >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
bars_at_2() { weston_shot "$SCRATCH/bars.ppm" && frames shot "$SCRATCH/bars.ppm" 2; }
wait_for 15000 bars_at_2 ||
    fail "weston showed no bars 100 pixels wide within 15 s: $(frames shot "$SCRATCH/bars.ppm" 2 2>&1) $(cat "$SCRATCH/program.err")"

xdotool key "ctrl+$about_key"
# shellcheck disable=SC2086 # the area is four numbers
alert_text() { weston_shot "$SCRATCH/alert.ppm" && frames text "$SCRATCH/alert.ppm" $text_area; }
wait_for 5000 alert_text || fail "at scale 2, $(alert_text 2>&1 | tail -n 1 | sed 's/^FAIL: //')"
echo "alert text: $(alert_text)"
! process_gone "$PROGRAM_PID" || fail "barslide ended: $(cat "$SCRATCH/program.err")"

quit_with_sigterm
echo "PASS: at scale 2 the bars are 100 pixels wide and the alert's text anti-aliased at 2048x1536"
