#!/usr/bin/env bash
# On weston's X11 backend, inside Xvfb, which gives weston a seat: keys sent to weston's window
# reach barslide. The About command's key shows the alert, centred over the bars, until Return
# dismisses it; the bars alone show again.
source "$(dirname "$0")/lib.sh" "$@"

RESOURCES=$E2E_DIR/../../resources/barslide.json
WIDTH=1024 HEIGHT=768
about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$RESOURCES")

start_xvfb ${WIDTH}x${HEIGHT}
start_weston x11 ${WIDTH}x${HEIGHT}
weston_window=$(xdotool search --sync --class "Weston Compositor" | sed -n 1p)
xdotool mousemove 10 10 windowfocus --sync "$weston_window"
start_wayland_program

xdotool key "ctrl+$about_key"
alert_check() {
    weston_shot "$SCRATCH/alert.ppm" || return 1
    python3 - "$E2E_DIR" "$RESOURCES" "$SCRATCH/alert.ppm" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
from frames import read_image
W, H, rows = read_image(sys.argv[3])
alert = next(a for a in json.load(open(sys.argv[2]))["alerts"] if a["id"] == 200)
b = alert["bounds"]
w, h = b["right"] - b["left"], b["bottom"] - b["top"]
left, top = (W - w) // 2, (H - h) // 2
pixel = lambda x, y: int.from_bytes(rows[y][4 * x:4 * x + 4], sys.byteorder)
# The content is white but for its text and button; bars behind it would make it at most
# half white.
inside = [pixel(x, y) for y in range(top, top + h) for x in range(left, left + w)]
white = sum(p == 0xFFFFFF for p in inside) / len(inside)
# Its frame: black just outside the content, all round.
frame = [pixel(x, top - 4) for x in range(left - 4, left + w + 4)]
frame += [pixel(left - 4, y) for y in range(top - 4, top + h + 4)]
# Elsewhere, nothing but the black and white of the bars.
outside = {pixel(x, y) for y in range(0, H, 8) for x in range(W)
           if not (left - 4 <= x < left + w + 4 and top - 4 <= y < top + h + 4)}
ok = white > 0.85 and all(p == 0 for p in frame) and outside <= {0, 0xFFFFFF}
print(f"alert content {white:.0%} white; frame {'black' if all(p == 0 for p in frame) else 'not black'}; "
      f"outside {sorted(outside)[:4]}")
sys.exit(0 if ok else 1)
PY
}
wait_for 5000 alert_check || fail "no alert centred over the bars: $(alert_check 2>&1 | tail -n 1)"
! process_gone "$PROGRAM_PID" || fail "barslide ended: $(cat "$SCRATCH/program.err")"

xdotool key Return
wait_for 5000 weston_shows_bars ||
    fail "after Return the screen is not the bars alone: $(frames shot "$SCRATCH/bars.ppm" 2>&1)"
! process_gone "$PROGRAM_PID" || fail "barslide ended when the alert was dismissed"
[ ! -s "$SCRATCH/program.err" ] || fail "barslide wrote to stderr: $(cat "$SCRATCH/program.err")"
echo "PASS: the alert showed centred over the bars and Return dismissed it"
