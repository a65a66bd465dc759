#!/usr/bin/env python3
"""What the screen should show, frame by frame, and checks of what it did show.

The model: the first bar's left edge i runs 0, 15, 30, ... and turns back at the screen's
right side (exactly as the program's timer routine moves it); each frame paints four bars
50 wide, 100 apart, and flushes the band from i - 50 to i + 400, clipped; what reaches the
screen of it is what changed: the columns white in one frame and black in the one before, or
the other way round (the bars themselves, over the black screen, at the first frame).

  frames.py bands LOG WIDTH HEIGHT MIN_FRAMES   the damage record shows the window's map (the
                                                whole screen, once), then of each model frame
                                                in order exactly the pixels it changed,
                                                about twenty frames a second
  frames.py order LOG WIDTH HEIGHT MIN_FRAMES   the same but for the cadence, and any number
                                                of whole-screen updates first
  frames.py shot IMAGE [SCALE]                  the screenshot (XWD or binary PPM) is black with
                                                the four white bars of one model frame, each
                                                edge at its point times SCALE (1 unless told),
                                                rounded; prints its i
  frames.py change OLD NEW IMAGE...             screenshots taken in pairs, one pair a moment,
                                                from a change of scale OLD to NEW on: each
                                                moment shows a whole model frame at OLD or at
                                                NEW in one of its pair (the other may have
                                                caught a frame half sent), never OLD again once
                                                NEW, and NEW at the last; prints the scales
  frames.py same IMAGE IMAGE                    both screenshots show the same pixels
  frames.py bars IMAGE X Y W H                  the area is black with white bars of its full
                                                height, at least one; prints their runs
  frames.py solid IMAGE X Y W H RRGGBB          every pixel of the area is that colour
  frames.py text IMAGE X Y W H                  the area holds dark text on white anti-aliased at
                                                the image's resolution: more than two greys, and
                                                2x2 squares of pixels that differ, which no
                                                picture drawn at half the size and doubled has
  frames.py sharp IMAGE [X Y W H ...]          every pixel is black or white but in the areas
                                                given (the text's anti-aliased edges)
  frames.py alert IMAGE RESOURCES              the About alert (alert 200 of the resource file)
                                                is centred: a black frame all round its white
                                                content, dark text in its text item, and
                                                nothing but the bars' black and white outside
  frames.py alert-held BEFORE SHOT SHOT RESOURCES
                                                the alert's place shows the same in both shots
                                                and not what it showed before the alert; the
                                                bars outside it moved between the two
  frames.py stats LOG WIDTH HEIGHT SECONDS CPU_TICKS TICKS_PER_S
                                                figures for the frames of SECONDS seconds
  frames.py requests LOG WIDTH HEIGHT N BYTES   the requests a proxy logged: every frame the
                                                model's fills, none past N requests or BYTES
  frames.py ticks WIDTH I J                     the fewest frames (at least one) from one at
                                                position I to one at J on a screen WIDTH wide:
                                                how often the timer ran between them
"""
import contextlib
import io
import itertools
import statistics
import struct
import sys
from array import array

FRAME_MS = 50


class Mismatch(Exception):
    pass


def motion(width):
    """(i, step) of every frame, forever, in the order the frames are drawn."""
    i, step = 0, 15
    while True:
        yield i, step
        i += step
        if i >= width - 350:
            step = -step
        if i <= 0:
            step = -step


def positions(width):
    return (i for i, _ in motion(width))


def clipped(left, right, width):
    return max(left, 0), min(right, width)


def band(i, width, height):
    """The damage rectangle (x, y, w, h) one frame at position i should leave."""
    x1, x2 = clipped(i - 50, i + 400, width)
    return (x1, 0, x2 - x1, height)


def changed(before, i, width):
    """The columns one frame at position i changes, after one at `before` (None: a black
    screen), as runs [x1, x2)."""
    left, taken = left_and_taken(before, i, width)
    return runs(left | taken)


def left_and_taken(before, i, width):
    """The columns the bars of one frame at position i leave and those they take, after one at
    `before` (None: a black screen), as two sets."""
    was = set() if before is None else {x for a, b in bars(before, width) for x in range(a, b)}
    now = {x for a, b in bars(i, width) for x in range(a, b)}
    return was - now, now - was


def fill_extents(before, i, width, height):
    """The frame as the X server's fills make it, one request per colour, which DAMAGE tells
    of as the extents of its rectangles: those of the columns the bars leave (black, the lower
    pixel, first), then of those they take."""
    return [(min(c), 0, max(c) + 1 - min(c), height) for c in left_and_taken(before, i, width) if c]


def coverage(rects):
    """How many rows of each column the rectangles cover, a column to its count."""
    rows = {}
    for x, _, w, h in rects:
        for c in range(x, x + w):
            rows[c] = rows.get(c, 0) + h
    return rows


def bars(i, width):
    """The white runs [x1, x2) of row pixels one frame at position i leaves on the screen."""
    runs = [clipped(i + 100 * k, i + 100 * k + 50, width) for k in range(4)]
    return [r for r in runs if r[1] > r[0]]


def cycle(width):
    """The positions of one whole cycle of the motion (the sequence repeats after it)."""
    seen, out = set(), []
    for state in motion(width):
        if state in seen:
            return out
        seen.add(state)
        out.append(state[0])


def least_ticks(width, a, b):
    """The fewest frames (at least one) from a frame at position a to one at b."""
    positions = cycle(width)
    n = len(positions)
    return min((k - j) % n or n for j, p in enumerate(positions) if p == a for k, q in enumerate(positions) if q == b)


def read_damage(path):
    rects = []
    with open(path) as f:
        for line in f:
            server_ms, client_us, x, y, w, h = map(int, line.split())
            rects.append((server_ms, client_us, (x, y, w, h)))
    return rects


def split_startup(rects, width, height, only_map=False):
    """The start-up's full-screen updates, and everything from the first frame's band on.
    The first of them is the window's map, whose black background the server paints; with
    only_map, it must be the only one: a present of the whole black screen is one the screen
    never needed."""
    full = (0, 0, width, height)
    first = next((k for k, r in enumerate(rects) if r[2] != full), None)
    if first is None:
        raise Mismatch("no frame's band reached the screen")
    if first == 0:
        raise Mismatch(f"the window's map did not show the whole screen before the first band {rects[0][2]}")
    if only_map and first > 1:
        raise Mismatch(f"{first} updates of the whole screen before the first band: the window's map, "
                       f"and {first - 1} present(s) of a screen that showed black already")
    return rects[:first], rects[first:]


def frame_rects(rects):
    """The rectangles of each frame: one frame's reach the server together, frames come 50 ms
    apart."""
    frames = []
    for server_ms, client_us, rect in rects:
        if frames and server_ms - frames[-1][0] < FRAME_MS // 2:
            frames[-1][2].append(rect)
        else:
            frames.append((server_ms, client_us, [rect]))
    return frames


def check_order(frames, width, height, first=0, bands=False):
    """Each frame after start-up updates exactly the pixels the next model frame changes, at
    full height, from frame `first` on (the screen showing the frame before it, or black for
    the first of all); with `bands`, its whole band (as the limit does)."""
    model = list(itertools.islice(motion(width), 0, first + len(frames)))
    for k, (_, _, got) in enumerate(frames, start=first):
        i = model[k][0]
        if bands:
            x1, _, w, _ = band(i, width, height)
            runs = [(x1, x1 + w)]
        else:
            runs = changed(model[k - 1][0] if k else None, i, width)
        # An X server's DAMAGE tells of a Present copy as the update region's extents, though
        # the copy is clipped to the region: one rectangle around the changed columns.
        around = [(runs[0][0], 0, runs[-1][1] - runs[0][0], height)] if runs else []
        before = model[k - 1][0] if k else None
        if (coverage(got) != {x: height for a, b in runs for x in range(a, b)} and got != around
                and (bands or got != fill_extents(before, i, width, height))):
            raise Mismatch(f"frame {k} (i = {i}) updates {got}; it changes columns {runs} at full height")


def check_bands(path, width, height, min_frames, cadence=True):
    # The X servers here show the map of barslide's own window; the Wayland test's show the
    # compositor's, which repaints its output as it likes.
    startup, updates = split_startup(read_damage(path), width, height, only_map=cadence)
    frames = frame_rects(updates)
    if len(frames) < min_frames:
        raise Mismatch(f"only {len(frames)} frames recorded, wanted at least {min_frames}")
    check_order(frames, width, height)
    if not cadence:
        print(f"{len(startup)} start-up update(s) of the whole screen, then {len(frames)} frames' changes in the model's order")
        return
    span_ms = frames[-1][0] - frames[0][0]
    rate = (len(frames) - 1) * 1000.0 / span_ms
    if not 18.0 <= rate <= 22.0:
        raise Mismatch(f"{rate:.2f} frames a second, wanted about 20")
    print(f"{len(startup)} start-up update(s) of the whole screen (the map), then {len(frames)} frames' changes in the model's order, "
          f"{rate:.2f} a second")


def read_requests(path):
    """The requests a proxy logged (hostile_xproxy.py's LogRequests): (ms, major, bytes, fill)
    each, `fill` a PolyFillRectangle's (drawable, pixel, rectangles) or None; the colour of
    each context as the CreateGC and ChangeGC before it set it."""
    pens, requests = {}, []
    for line in open(path):
        ms, _, major, _, size, *rest = line.split()
        fill = None
        if rest and rest[0] == "pen":
            pens[int(rest[1])] = int(rest[2]) & 0xFFFFFF
        elif rest and rest[0] == "fill":
            fill = (int(rest[1]), pens.get(int(rest[2])), [tuple(map(int, r.split(","))) for r in rest[3:]])
        requests.append((float(ms), int(major), int(size), fill))
    return requests


def check_requests(path, width, height, most_requests, most_bytes):
    """Each frame the proxy saw is the model's, sent as fills: the columns the bars leave
    filled black and those they take white, at full height, exactly; a frame's requests come
    together, frames 50 ms apart. Past start-up, no frame sends more than `most_requests`
    requests or `most_bytes` bytes."""
    requests = read_requests(path)
    # The window is what most fills go to (a cursor's pixmap may be filled too).
    drawables = [fill[0] for _, _, _, fill in requests if fill]
    window = max(set(drawables), key=drawables.count, default=None)
    groups = []
    for ms, major, size, fill in requests:
        if fill and fill[0] != window:
            continue
        if groups and ms - groups[-1][0] < FRAME_MS // 2:
            groups[-1][1].append((major, size, fill))
        else:
            groups.append((ms, [(major, size, fill)]))
    frames = [g for _, g in groups if any(fill for _, _, fill in g)]
    if len(frames) < 10:
        raise Mismatch(f"only {len(frames)} frames of fills sent")

    def columns(requests, pixel):
        got = set()
        for _, _, fill in requests:
            if fill and fill[1] == pixel:
                for x, y, w, h in fill[2]:
                    if (y, h) != (0, height):
                        raise Mismatch(f"a fill of {pixel:06x} at rows {y} to {y + h}, not at full height")
                    got |= set(range(x, x + w))
        return got

    def check(requests, k, model):
        left, taken = left_and_taken(model[k - 1][0] if k else None, model[k][0], width)
        black, white = columns(requests, 0), columns(requests, 0xFFFFFF)
        if (black, white) != (left, taken):
            raise Mismatch(f"frame {k} (i = {model[k][0]}) fills black {runs(black)} and white {runs(white)}; "
                           f"the bars leave {runs(left)} and take {runs(taken)}")

    model = list(itertools.islice(motion(width), 0, len(frames) + 4))
    # A frame sent before the window was mapped is lost (the program waits for the map a
    # moment only): the frames are checked from the first one seen.
    first = next((k for k in range(4) if _mismatch(lambda: check(frames[0], k, model)) is None), 0)
    for k, requests in enumerate(frames, start=first):
        check(requests, k, model)
    # The first frames come with start-up's requests and make a context for each colour; the
    # way out follows the last one.
    counts = [len(f) for f in frames[2:-1]]
    sizes = [sum(size for _, size, _ in f) for f in frames[2:-1]]
    print(f"{len(frames)} frames of fills, the model's columns each; between the first two and the last, requests a frame "
          f"{statistics.mean(counts):.2f} (most {max(counts)}), bytes a frame {statistics.mean(sizes):.1f} "
          f"(most {max(sizes)})")
    if max(counts) > most_requests or max(sizes) > most_bytes:
        raise Mismatch(f"a frame sent {max(counts)} requests and {max(sizes)} bytes, "
                       f"more than {most_requests} and {most_bytes}")


def _mismatch(attempt):
    try:
        attempt()
        return None
    except Mismatch as m:
        return m


def runs(columns):
    out = []
    for x in sorted(columns):
        if out and out[-1][1] == x:
            out[-1][1] = x + 1
        else:
            out.append([x, x + 1])
    return [tuple(r) for r in out]


def read_xwd(path):
    """The screenshot's pixels as 0xRRGGBB rows."""
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, fmt, depth, width, height = h[0], h[2], h[3], h[4], h[5]
    byte_order, bpp, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    masks = h[14:17]
    if fmt != 2 or bpp != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
        raise Mismatch(f"screenshot format not handled (format {fmt}, depth {depth}, {bpp} bits, masks {masks})")
    start = header_size + 12 * ncolors
    rows = []
    for y in range(height):
        row = array("I", data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width])
        if (byte_order == 1) != (sys.byteorder == "big"):
            row.byteswap()
        rows.append(bytes(array("I", (p & 0xFFFFFF for p in row))))
    return width, height, rows


def read_ppm(path):
    """A binary PPM's pixels as 0xRRGGBB rows, as read_xwd gives them."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or top != 255:
        raise Mismatch(f"screenshot format not handled ({magic!r}, maximum {top})")
    at += 1
    rows = []
    for y in range(height):
        rgb = data[at + 3 * width * y:at + 3 * width * (y + 1)]
        rows.append(bytes(array("I", (rgb[3 * x] << 16 | rgb[3 * x + 1] << 8 | rgb[3 * x + 2] for x in range(width)))))
    return width, height, rows


def read_image(path):
    with open(path, "rb") as f:
        return read_ppm(path) if f.read(2) == b"P6" else read_xwd(path)


def runs_of_white(row, width):
    white = array("I", row)
    runs, start = [], None
    for x in range(width):
        p = white[x]
        if p not in (0, 0xFFFFFF):
            raise Mismatch(f"pixel at x = {x} is {p:06x}, neither black nor white")
        if p and start is None:
            start = x
        if not p and start is not None:
            runs.append((start, x))
            start = None
    if start is not None:
        runs.append((start, width))
    return runs


def device_bars(i, width, scale):
    """bars() of a screen `width` points wide, in device pixels at `scale`."""
    return [(round_half_up(a * scale), round_half_up(b * scale)) for a, b in bars(i, width)]


def round_half_up(x):
    # As the Toolbox rounds a point edge to a device pixel (the edges here are positive).
    return int(x + 0.5)


def check_shot(path, scale=1.0):
    width, height, rows = read_image(path)
    for y, row in enumerate(rows):
        if row != rows[0]:
            x = next(x for x in range(width) if row[4 * x:4 * x + 4] != rows[0][4 * x:4 * x + 4])
            raise Mismatch(f"row {y} differs from row 0 at x = {x}: the bars are not all of full height")
    runs = runs_of_white(rows[0], width)
    if len(runs) != 4:
        raise Mismatch(f"{len(runs)} white bars {runs}, wanted 4")
    points = int(width / scale + 0.5)
    matches = [i for i in cycle(points) if device_bars(i, points, scale) == runs]
    if not matches:
        raise Mismatch(f"white bars at {runs}: no frame of the model puts them there")
    print(matches[0])


def shot_scale(path, scales):
    """The first of `scales` the screenshot shows a whole model frame at, or None."""
    for scale in scales:
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                check_shot(path, scale)
            return scale
        except Mismatch:
            pass
    return None


def check_change(old, new, images):
    seen = []
    for at in range(0, len(images) - 1, 2):
        scale = shot_scale(images[at], (new, old)) or shot_scale(images[at + 1], (new, old))
        seen.append(scale)
        if scale is None:
            raise Mismatch(f"moment {at // 2} after the change from {old} to {new} shows no whole frame at either "
                           f"scale ({images[at]}): {seen}")
        if scale == old and new in seen:
            raise Mismatch(f"moment {at // 2} shows a frame at the old scale {old} again: {seen}")
    if not seen or seen[-1] != new:
        raise Mismatch(f"the last moment does not show the new scale {new}: {seen}")
    print(" ".join(f"{s:g}" for s in seen))


def area_rows(path, x, y, w, h):
    width, height, rows = read_image(path)
    if x < 0 or y < 0 or x + w > width or y + h > height:
        raise Mismatch(f"the area {w}x{h}+{x}+{y} is not inside the {width}x{height} screenshot")
    return [row[4 * x:4 * (x + w)] for row in rows[y:y + h]]


def check_bars(path, x, y, w, h):
    rows = area_rows(path, x, y, w, h)
    for k, row in enumerate(rows):
        if row != rows[0]:
            column = next(c for c in range(w) if row[4 * c:4 * c + 4] != rows[0][4 * c:4 * c + 4])
            raise Mismatch(f"at x = {x + column} row {y + k} differs from row {y}: not bars of the area's full height")
    runs = [(x + a, x + b) for a, b in runs_of_white(rows[0], w)]
    if not runs:
        raise Mismatch(f"no white bar in the area {w}x{h}+{x}+{y}")
    print(" ".join(f"{a}-{b}" for a, b in runs))


def check_solid(path, x, y, w, h, colour):
    want = array("I", [int(colour, 16)] * w).tobytes()
    for k, row in enumerate(area_rows(path, x, y, w, h)):
        if row != want:
            column = next(c for c in range(w) if row[4 * c:4 * c + 4] != want[4 * c:4 * c + 4])
            got = array("I", row[4 * column:4 * column + 4])[0]
            raise Mismatch(f"pixel ({x + column}, {y + k}) is {got:06x}, not {colour}")


def check_sharp(path, areas):
    width, _, rows = read_image(path)
    allowed = [tuple(areas[k:k + 4]) for k in range(0, len(areas), 4)]
    for y, row in enumerate(rows):
        pixels = array("I", row)
        if set(pixels) <= {0, 0xFFFFFF}:
            continue
        for x, p in enumerate(pixels):
            if p not in (0, 0xFFFFFF) and not any(a <= x < a + w and b <= y < b + h for a, b, w, h in allowed):
                raise Mismatch(f"pixel ({x}, {y}) is {p:06x}: grey outside the text")


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def stats(path, width, height, seconds, cpu_ticks, ticks_per_s):
    """Figures for the frames of the first SECONDS seconds. The window opens half a frame
    before the first frame, so that a frame due on its edge is not counted by the rounding of
    the server's whole-millisecond clock."""
    _, updates = split_startup(read_damage(path), width, height)
    frames = frame_rects(updates)
    t0 = frames[0][0] - FRAME_MS // 2
    window = [f for f in frames if f[0] - t0 < seconds * 1000]
    check_order(window, width, height)
    server_ms = [f[0] for f in window]
    recorder_ms = [f[1] / 1000.0 for f in window]
    intervals = [b - a for a, b in zip(recorder_ms, recorder_ms[1:])]
    deviation = [abs(d - FRAME_MS) for d in intervals]
    server_deviation = [abs(b - a - FRAME_MS) for a, b in zip(server_ms, server_ms[1:])]
    # Each frame's lateness against an ideal 50 ms grid; the grid's own start cancels out.
    lateness = [t - FRAME_MS * k for k, t in enumerate(server_ms)]
    edge = max(1, len(lateness) // 10)
    drift = statistics.median(lateness[-edge:]) - statistics.median(lateness[:edge])
    area = statistics.mean(sum(w * h for _, _, w, h in f[2]) for f in window)
    print(f"screen                           {width}x{height}")
    print(f"frames in {seconds} s                  {len(window)} (target {seconds * 1000 // FRAME_MS}), "
          f"all in the model's order")
    print(f"mean interval                    {statistics.mean(intervals):.3f} ms")
    print(f"99th percentile |interval - 50|  {percentile(deviation, 0.99):.3f} ms by the recorder's clock "
          f"(max {max(deviation):.3f}); {percentile(server_deviation, 0.99)} ms by the server's whole-ms clock")
    print(f"drift, last tenth against first  {drift:+.1f} ms (median lateness of each tenth's frames)")
    print(f"CPU time per second              {cpu_ticks * 1000.0 / ticks_per_s / seconds:.1f} ms/s "
          f"({cpu_ticks} ticks of 1/{ticks_per_s} s)")
    print(f"bytes presented per frame        {area * 4:.0f} of {width * height * 4} "
          f"({area / (width * height):.1%} of width x height x 4)")


def frame_damage(rects):
    """(server_ms, client_us, pixels) of each frame: the rectangles one frame put reach the
    server together, frames come 50 ms apart."""
    frames = []
    for server_ms, client_us, (_, _, w, h) in rects:
        if frames and server_ms - frames[-1][0] < FRAME_MS // 2:
            frames[-1][2] += w * h
        else:
            frames.append([server_ms, client_us, w * h])
    return [tuple(f) for f in frames]


def check_text(path, x, y, w, h):
    area = [array("I", row) for row in area_rows(path, x, y, w, h)]
    flat = [p & 0xFFFFFF for row in area for p in row]
    white = sum(p == 0xFFFFFF for p in flat) / len(flat)
    greys = {p for p in flat if p not in (0, 0xFFFFFF)}
    uneven = sum(1 for r in range(0, h - 1, 2) for c in range(0, w - 1, 2)
                 if len({area[r][c], area[r][c + 1], area[r + 1][c], area[r + 1][c + 1]}) > 1)
    said = f"{w}x{h}+{x}+{y}: {white:.0%} white, {len(greys)} greys, {uneven} uneven 2x2 squares"
    if not 0.5 < white < 0.99 or len(greys) <= 2 or uneven <= 50:
        raise Mismatch(f"no text anti-aliased at the image's resolution in {said}")
    print(said)


FRAME_AROUND = 4  # the alert's frame around its content


def alert_place(resources, width, height):
    """The About alert's content (left, top, w, h) centred on the screen, and its text items."""
    import json
    alert = next(a for a in json.load(open(resources))["alerts"] if a["id"] == 200)
    b = alert["bounds"]
    w, h = b["right"] - b["left"], b["bottom"] - b["top"]
    return ((width - w) // 2, (height - h) // 2, w, h), [i["bounds"] for i in alert["items"] if i["kind"] == "text"]


def check_alert(path, resources):
    width, height, rows = read_image(path)
    (left, top, w, h), texts = alert_place(resources, width, height)
    pixel = lambda x, y: array("I", rows[y][4 * x:4 * x + 4])[0]
    f = FRAME_AROUND
    inside = [pixel(x, y) for y in range(top, top + h) for x in range(left, left + w)]
    # Bars behind the content would make it at most half white.
    white = sum(p == 0xFFFFFF for p in inside) / len(inside)
    frame = [pixel(x, y) for x in range(left - f, left + w + f) for y in (top - f, top + h + f - 1)]
    frame += [pixel(x, y) for y in range(top - f, top + h + f) for x in (left - f, left + w + f - 1)]
    outside = {pixel(x, y) for y in range(0, height, 8) for x in range(width)
               if not (left - f <= x < left + w + f and top - f <= y < top + h + f)}
    dark = [sum(1 for y in range(top + t["top"], top + t["bottom"]) for x in range(left + t["left"], left + t["right"])
                if max(pixel(x, y) >> 16, pixel(x, y) >> 8 & 0xFF, pixel(x, y) & 0xFF) < 100) for t in texts]
    said = (f"content {white:.0%} white; frame {'black' if not any(frame) else 'not black'}; "
            f"dark pixels in the text {dark}; outside {sorted(outside)[:4]}")
    if white <= 0.85 or any(frame) or not outside <= {0, 0xFFFFFF} or not dark or min(dark) < 50:
        raise Mismatch(f"no alert centred over the bars: {said}")
    print(said)


def check_alert_held(before, first, second, resources):
    images = [read_image(p) for p in (before, first, second)]
    width, height = images[0][:2]
    (left, top, w, h), _ = alert_place(resources, width, height)
    f = FRAME_AROUND
    box = lambda rows: [rows[y][4 * (left - f):4 * (left + w + f)] for y in range(top - f, top + h + f)]
    was, one, two = (box(rows) for _, _, rows in images)
    if one != two:
        raise Mismatch("the alert changed between two screenshots: something painted over it")
    if one == was:
        raise Mismatch("the alert's place shows the same as before the alert")
    outside = [y for y in range(0, height, 4) if not top - f <= y < top + h + f]
    if all(images[1][2][y] == images[2][2][y] for y in outside):
        raise Mismatch("the bars did not move while the alert was up")


def main(argv):
    try:
        if argv[1] == "bands":
            check_bands(argv[2], int(argv[3]), int(argv[4]), int(argv[5]))
        elif argv[1] == "order":
            check_bands(argv[2], int(argv[3]), int(argv[4]), int(argv[5]), cadence=False)
        elif argv[1] == "shot":
            check_shot(argv[2], float(argv[3]) if len(argv) > 3 else 1.0)
        elif argv[1] == "change":
            check_change(float(argv[2]), float(argv[3]), argv[4:])
        elif argv[1] == "same":
            if read_image(argv[2])[2] != read_image(argv[3])[2]:
                raise Mismatch("the screenshots differ")
        elif argv[1] == "bars":
            check_bars(argv[2], *map(int, argv[3:7]))
        elif argv[1] == "solid":
            check_solid(argv[2], *map(int, argv[3:7]), argv[7].lower())
        elif argv[1] == "text":
            check_text(argv[2], *map(int, argv[3:7]))
        elif argv[1] == "sharp":
            check_sharp(argv[2], list(map(int, argv[3:])))
        elif argv[1] == "alert":
            check_alert(argv[2], argv[3])
        elif argv[1] == "alert-held":
            check_alert_held(*argv[2:6])
        elif argv[1] == "stats":
            stats(argv[2], *map(int, argv[3:8]))
        elif argv[1] == "requests":
            check_requests(argv[2], *map(int, argv[3:7]))
        elif argv[1] == "ticks":
            print(least_ticks(*map(int, argv[2:5])))
        else:
            raise IndexError
    except IndexError:
        print(__doc__, file=sys.stderr)
        return 2
    except Mismatch as m:
        print(f"FAIL: {m}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
