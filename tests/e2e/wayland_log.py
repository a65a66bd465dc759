#!/usr/bin/env python3
"""Checks and figures from a Wayland client's protocol log (WAYLAND_DEBUG=client on stderr).

  wayland_log.py reuse LOG     no wl_buffer is attached again while the compositor holds it:
                               from the commit that hands it over until its release. Prints
                               how many commits and releases there were, and the most buffers
                               held at once; fails on the first reuse.
  wayland_log.py cadence LOG   the presentation feedback of every frame: the share of frames
                               shown 3 refreshes after the one before (at 20 frames a second on
                               60 Hz, each frame's slot is 3 refreshes long), the same past the
                               first second (the start left out), the distances in
                               refreshes, and the frames discarded. Where the compositor told
                               no frame presented, the same from the frame callbacks' times
                               (whole milliseconds) against the output's refresh; the first
                               line says which it read.
  wayland_log.py buffers LOG   what each commit with a buffer showed, one line per kind with
                               its count: the buffer's size, the surface's buffer scale, and
                               the viewport's destination where one was set; in the order
                               first seen.
"""
import collections
import re
import sys

LINE = re.compile(r"^\[\s*(\d+)\.(\d+)\]\s+(->\s+)?(\w+)@(\d+)\.(\w+)\((.*)\)\s*$")


def entries(path):
    """(microseconds, request?, interface, id, message, args) for each line of the log."""
    with open(path, errors="replace") as log:
        for line in log:
            m = LINE.match(line)
            if m:
                us = int(m.group(1)) * 1000 + int(m.group(2))
                yield us, bool(m.group(3)), m.group(4), int(m.group(5)), m.group(6), m.group(7)


def check_reuse(path):
    attached = None  # the buffer attached since the last commit
    held = set()
    commits = releases = most = 0
    for n, (_, request, interface, oid, message, args) in enumerate(entries(path), 1):
        if request and interface == "wl_surface" and message == "attach":
            m = re.match(r"wl_buffer@(\d+)", args)
            attached = int(m.group(1)) if m else None
            if attached in held:
                print(f"entry {n}: wl_buffer@{attached} attached again before its release", file=sys.stderr)
                return 1
        elif request and interface == "wl_surface" and message == "commit":
            if attached is not None:
                held.add(attached)
                most = max(most, len(held))
                commits += 1
            attached = None
        elif not request and interface == "wl_buffer" and message == "release":
            held.discard(oid)
            releases += 1
        elif request and interface == "wl_buffer" and message == "destroy":
            held.discard(oid)
    print(f"{commits} buffers committed, {releases} released, at most {most} held at once")
    return 0


def cadence(path):
    presented = []  # (seconds, refresh in s)
    discarded = 0
    frames, callbacks, refresh_mhz = set(), [], 0  # frame callbacks asked for; their done times
    for _, request, interface, oid, message, args in entries(path):
        if request and interface == "wl_surface" and message == "frame":
            frames.add(int(re.search(r"wl_callback@(\d+)", args).group(1)))
        elif request:
            continue
        elif interface == "wl_callback" and message == "done" and oid in frames:
            frames.discard(oid)
            callbacks.append(int(args) / 1e3)
        elif interface == "wl_output" and message == "mode":
            flags, _, _, mhz = (int(a) for a in args.split(","))
            if flags & 1:
                refresh_mhz = mhz
        elif interface == "wp_presentation_feedback" and message == "discarded":
            discarded += 1
        elif interface == "wp_presentation_feedback" and message == "presented":
            hi, lo, ns, refresh = (int(a) for a in args.split(",")[:4])
            presented.append(((hi << 32 | lo) + ns / 1e9, refresh / 1e9))
    if len(presented) < 3 and len(callbacks) >= 3 and refresh_mhz:
        print(f"cadence read from                    {len(callbacks)} frame callbacks "
              f"({len(presented)} frames presented)")
        presented = [(t, 1e3 / refresh_mhz) for t in callbacks]
    elif len(presented) >= 3:
        print("cadence read from                    presentation feedback")
    else:
        print(f"only {len(presented)} frames presented, {len(callbacks)} frame callbacks", file=sys.stderr)
        return 1
    distances, settled = collections.Counter(), collections.Counter()
    for (before, _), (now, refresh) in zip(presented, presented[1:]):
        distance = round((now - before) / refresh) if refresh else None
        distances[distance] += 1
        # The start: the program's first frames, and a compositor whose beat has not settled.
        if now - presented[0][0] > 1:
            settled[distance] += 1
    steps = sum(distances.values())
    refresh = presented[-1][1]
    print(f"frames presented                     {len(presented)}, {discarded} discarded; "
          f"refresh {refresh * 1e3:.3f} ms ({1 / refresh if refresh else 0:.2f} Hz)")
    print(f"frames 3 refreshes after the last    {100 * distances[3] / steps:.2f} %")
    if settled:
        print(f"  of those past the first second     {100 * settled[3] / sum(settled.values()):.2f} % "
              f"({sum(settled.values())} frames)")
    print("refreshes between frames             " +
          ", ".join(f"{k}: {v}" for k, v in sorted(distances.items(), key=lambda kv: (kv[0] is None, kv[0]))))
    return 0


def buffers(path):
    sizes = {}  # wl_buffer id: "WxH"
    scale, destination, attached = 1, None, None
    shown = collections.Counter()
    for _, request, interface, oid, message, args in entries(path):
        if not request:
            continue
        if interface == "wl_shm_pool" and message == "create_buffer":
            m = re.match(r"new id wl_buffer@(\d+), -?\d+, (\d+), (\d+),", args)
            sizes[int(m.group(1))] = f"{m.group(2)}x{m.group(3)}"
        elif interface == "wl_surface" and message == "set_buffer_scale":
            scale = int(args)
        elif interface == "wp_viewport" and message == "set_destination":
            destination = "x".join(a.strip() for a in args.split(","))
        elif interface == "wl_surface" and message == "attach":
            m = re.match(r"wl_buffer@(\d+)", args)
            attached = sizes.get(int(m.group(1))) if m else None
        elif interface == "wl_surface" and message == "commit" and attached:
            shown[f"{attached} buffer scale {scale}" + (f" viewport {destination}" if destination else "")] += 1
            attached = None
    for kind, count in shown.items():
        print(f"{kind}: {count}")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "buffers":
        return buffers(argv[2])
    if len(argv) == 3 and argv[1] == "reuse":
        return check_reuse(argv[2])
    if len(argv) == 3 and argv[1] == "cadence":
        return cadence(argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
