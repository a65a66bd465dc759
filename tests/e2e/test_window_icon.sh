#!/usr/bin/env bash
# The window carries the program's icon for the desktop's task list: _NET_WM_ICON holds it at
# 16, 32, 48, 64 and 128 pixels, four white bars on black, drawn from the resource's 32x32
# picture without blur: the 32 exactly the resource's rows, the 64 and the 128 each of its
# pixels a square of 2 or 4, the 16 and the 48 (nearest neighbour at a half and at 1.5) only
# opaque black and white, their four bars of equal width on every row they cross.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
start_program
read -r window _ < <("$HELPERS/xprobe" window "$PROGRAM_PID")
icon() { xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON; }
icon_set() { icon | grep -q ' = '; }
wait_for 5000 icon_set || fail "the window has no _NET_WM_ICON: $(icon 2>&1)"
icon | sed 's/^[^=]*= //' >"$SCRATCH/icon"
python3 - "$SCRATCH/icon" "$E2E_DIR/../../resources/barslide.json" <<'PY' || fail "_NET_WM_ICON is not the icon in the usual sizes"
import json, sys

values = [int(v) for v in open(sys.argv[1]).read().split(",")]
rows = next(i for i in json.load(open(sys.argv[2]))["icons"] if i["id"] == 128)["rows"]
WHITE, BLACK = 0xFFFFFFFF, 0xFF000000
picture = [[WHITE if c == "#" else BLACK for c in row] for row in rows]

icons, at = {}, 0
while at < len(values):
    w, h = values[at], values[at + 1]
    icons[(w, h)] = [values[at + 2 + y * w:at + 2 + (y + 1) * w] for y in range(h)]
    at += 2 + w * h
problems = []
if sorted(icons) != [(s, s) for s in (16, 32, 48, 64, 128)]:
    problems.append(f"sizes {sorted(icons)}, wanted 16, 32, 48, 64 and 128 square")
for (size, _), pixels in icons.items():
    if size % 32 == 0:
        k = size // 32
        if pixels != [[p for p in row for _ in range(k)] for row in picture for _ in range(k)]:
            problems.append(f"the {size}x{size} is not the resource's picture, each pixel {k}x{k}")
        continue
    colours = {p for row in pixels for p in row}
    if not colours <= {WHITE, BLACK}:
        problems.append(f"the {size}x{size} has colours besides opaque black and white: blurred "
                        f"({sorted(hex(c) for c in colours - {WHITE, BLACK})[:4]})")
    for y, row in enumerate(pixels):
        runs, start = [], None
        for x, p in enumerate(row + [BLACK]):
            if p == WHITE and start is None:
                start = x
            if p != WHITE and start is not None:
                runs.append(x - start)
                start = None
        if runs and (len(runs) != 4 or len(set(runs)) != 1):
            problems.append(f"row {y} of the {size}x{size} has white runs {runs}, not four bars of one width")
            break
print("\n".join(problems) or f"sizes {sorted(icons)}")
sys.exit(bool(problems))
PY
echo "PASS: _NET_WM_ICON holds the four white bars on black at 16, 32, 48, 64 and 128, no blur"
