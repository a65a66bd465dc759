#!/usr/bin/env bash
# The About alert on a real X server: its Command key shows it over the moving bars, the bars
# go on moving behind it without touching it, Return dismisses it, and barslide runs on until
# SIGTERM ends it with status 0. BARSLIDE_E2E_SHOTS=dir keeps the screenshots as PNG.
source "$(dirname "$0")/lib.sh" "$@"

RESOURCES=$E2E_DIR/../../resources/barslide.json
WIDTH=1024 HEIGHT=768

shot() {
    xwd -root -silent | convert xwd:- -depth 8 "rgb:$SCRATCH/$1.rgb"
    if [ -n "${BARSLIDE_E2E_SHOTS:-}" ]; then
        mkdir -p "$BARSLIDE_E2E_SHOTS"
        convert -size ${WIDTH}x${HEIGHT} -depth 8 "rgb:$SCRATCH/$1.rgb" "$BARSLIDE_E2E_SHOTS/about-$1.png"
    fi
}

# The About command's key, from the resource file the program is built with.
about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$RESOURCES")

start_xvfb ${WIDTH}x${HEIGHT}
start_damage_recorder "$SCRATCH/damage.log"
start_program
wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT
shot before
xdotool key "ctrl+$about_key"
sleep 0.5
shot during1
sleep 0.3
shot during2
xdotool key Return
sleep 0.5
shot after
! process_gone "$PROGRAM_PID" || fail "barslide ended when the alert was dismissed"

python3 - "$RESOURCES" "$SCRATCH" $WIDTH $HEIGHT <<'PY' || fail "the screenshots do not show the alert as they should"
import json, sys

resources, shots = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
alert = next(a for a in json.load(open(resources))["alerts"] if a["id"] == 200)
b = alert["bounds"]
w, h = b["right"] - b["left"], b["bottom"] - b["top"]
left, top = (W - w) // 2, (H - h) // 2
frame = 4  # the alert's frame around its content
box = (left - frame, top - frame, left + w + frame, top + h + frame)

def load(name):
    data = open(f"{shots}/{name}.rgb", "rb").read()
    return lambda x, y: data[3 * (y * W + x):3 * (y * W + x) + 3]

before, d1, d2, after = (load(n) for n in ("before", "during1", "during2", "after"))
inside = lambda x, y: box[0] <= x < box[2] and box[1] <= y < box[3]
problems = []

def area(img, x1, y1, x2, y2):
    return [img(x, y) for y in range(y1, y2) for x in range(x1, x2)]

# The box: a black outer line all round, white inside, the same in both screenshots.
if any(p != b"\0\0\0" for p in area(d1, box[0], box[1], box[2], box[1] + 1) + area(d1, box[0], box[1], box[0] + 1, box[3])):
    problems.append("no black frame around the alert's place")
if area(d1, *box) != area(d2, *box):
    problems.append("the alert changed between two screenshots: something painted over it")
if area(d1, *box) == area(before, *box):
    problems.append("the alert's place shows the same as before the key")
# Its text: dark ink on white inside the text item.
for item in alert["items"]:
    ib = item["bounds"]
    pixels = area(d1, left + ib["left"], top + ib["top"], left + ib["right"], top + ib["bottom"])
    dark = sum(1 for p in pixels if max(p) < 100)
    if item["kind"] == "text" and dark < 50:
        problems.append(f"hardly any text drawn in the text item ({dark} dark pixels)")
# The bars moved meanwhile: the screenshots differ outside the alert.
changed = sum(1 for y in range(0, H, 4) for x in range(W) if not inside(x, y) and d1(x, y) != d2(x, y))
if changed == 0:
    problems.append("the bars did not move while the alert was up")
# Afterwards the alert's place shows bars again: full-height columns of black or white.
for x in range(box[0], box[2]):
    column = {after(x, y) for y in range(box[1], box[3])}
    if len(column) != 1 or column.pop() not in (b"\0\0\0", b"\xff\xff\xff"):
        problems.append(f"after Return, column {x} of the alert's place is not part of the bars")
        break

for p in problems:
    print("  " + p, file=sys.stderr)
print(f"alert box {box}; {changed} sampled pixels changed outside it between the two screenshots")
sys.exit(1 if problems else 0)
PY

quit_with_sigterm
echo "PASS: the About alert shows over the moving bars and Return dismisses it"
