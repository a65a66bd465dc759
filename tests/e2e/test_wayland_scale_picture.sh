#!/usr/bin/env bash
# On weston at scale 2 (its X11 backend, inside Xvfb, for the seat that takes the keys; an
# output of 1024x768 points, 2048x1536 pixels), the screenshot shows the bars at the device's
# resolution: 100 pixels wide, 200 apart, where the model puts them times 2. With the About
# alert open, its text is anti-aliased at that resolution: many levels of grey on the glyphs'
# edges, and 2 by 2 squares of pixels that differ, which no picture drawn at 1x and doubled has.
source "$(dirname "$0")/lib.sh" "$@"

RESOURCES=$E2E_DIR/../../resources/barslide.json
about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$RESOURCES")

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
alert_text() {
    weston_shot "$SCRATCH/alert.ppm" || return 1
    python3 - "$E2E_DIR" "$RESOURCES" "$SCRATCH/alert.ppm" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
from frames import read_image
W, H, rows = read_image(sys.argv[3])
alert = next(a for a in json.load(open(sys.argv[2]))["alerts"] if a["id"] == 200)
b, item = alert["bounds"], alert["items"][-1]["bounds"]
left, top = (W // 2 - (b["right"] - b["left"])) // 2, (H // 2 - (b["bottom"] - b["top"])) // 2
x1, y1 = 2 * (left + item["left"]), 2 * (top + item["top"])
x2, y2 = 2 * (left + item["right"]), 2 * (top + item["bottom"])
pixel = lambda x, y: int.from_bytes(rows[y][4 * x:4 * x + 4], sys.byteorder) & 0xFFFFFF
text = [[pixel(x, y) for x in range(x1, x2)] for y in range(y1, y2)]
flat = [p for row in text for p in row]
white = sum(p == 0xFFFFFF for p in flat) / len(flat)
greys = {p for p in flat if p not in (0, 0xFFFFFF)}
uneven = sum(1 for y in range(0, len(text) - 1, 2) for x in range(0, len(text[0]) - 1, 2)
             if len({text[y][x], text[y][x + 1], text[y + 1][x], text[y + 1][x + 1]}) > 1)
print(f"text area {x2 - x1}x{y2 - y1}+{x1}+{y1}: {white:.0%} white, {len(greys)} greys, "
      f"{uneven} uneven 2x2 squares")
sys.exit(0 if 0.5 < white < 0.99 and len(greys) > 2 and uneven > 50 else 1)
PY
}
wait_for 5000 alert_text || fail "no sharp alert text at scale 2: $(alert_text 2>&1 | tail -n 1)"
echo "$(alert_text)"
! process_gone "$PROGRAM_PID" || fail "barslide ended: $(cat "$SCRATCH/program.err")"

kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS, not 0"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: at scale 2 the bars are 100 pixels wide and the alert's text anti-aliased at 2048x1536"
