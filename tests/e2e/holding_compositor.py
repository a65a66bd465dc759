#!/usr/bin/env python3
"""The hoarding compositor (hoarding_compositor.py) for a while only: runs COMMAND, releases
each buffer once the next is committed for the first 10 commits, then holds every buffer and
stays silent (no frame callback answered, no release, no message at all) for HOLD seconds, then releases every
buffer it holds, answers the frame callbacks it kept back and goes on as at first. It reads
the bars' place i from the first row of the screen as each commit's damage leaves it (the
model's, frames.py), and checks that no buffer it holds is written.

  holding_compositor.py frames HOLD COMMAND...   20 commits after the hold, then SIGTERM;
                                                 prints "ticks T commits C after A", the
                                                 timer's ticks the frames committed during
                                                 the hold and the first after it show at the
                                                 least, the commits during the hold, and the
                                                 commits after it each the model's next frame
  holding_compositor.py quit HOLD COMMAND...     SIGTERM halfway through the hold; prints the
                                                 ms from it to the client's end

Exits with the client's status; 3 when a held buffer was written, 4 when a frame committed is
no frame of the model, or one after the hold is not the model's next (124 if the client still
runs 10 s past the end).
"""
import signal
import struct
import sys
import threading
import time

import frames
import fractional_compositor
import hoarding_compositor

BEFORE, AFTER = 10, 20


class Holding(hoarding_compositor.Hoarding):
    mode, hold = "frames", 3.0
    quit_asked = None

    def __init__(self, peer, client):
        super().__init__(peer, client)
        self.widths = {}
        self.held_since = self.released_at = None
        self.held = []  # buffers committed during the hold, and the one shown when it began
        self.callbacks = []  # frame callbacks kept back
        self.unsaid = []  # messages kept back
        self.damage = []  # the columns damaged since the last commit
        self.screen = bytearray()  # the first row of the screen, as the damage left it
        self.places = []  # (commit time, i) of every commit
        self.during = self.after = 0
        self.ticks = None

    def holding(self):
        return self.held_since is not None and self.released_at is None

    def handle(self, sender, opcode, body):
        interface = self.objects.get(sender)
        if interface == "wl_shm_pool" and opcode == 0:
            self.widths[struct.unpack_from("<I", body, 0)[0]] = struct.unpack_from("<i", body, 8)[0]
        if interface == "wl_surface" and opcode == 9:
            # damage_buffer(x, y, width, height): what of the buffer the screen takes.
            x, _, w, _ = struct.unpack_from("<iiii", body, 0)
            self.damage.append((x, x + w))
        if interface == "wl_surface" and opcode == 3 and self.holding():
            # A frame callback, kept back until the hold ends.
            new_id = struct.unpack_from("<I", body, 0)[0]
            self.objects[new_id] = "wl_callback"
            self.callbacks.append(new_id)
            return
        super().handle(sender, opcode, body)

    def send(self, sender, opcode, payload=b""):
        with LOCK:
            if self.holding():
                # Silent: what it has to say (a destroyed object's id free again) waits too.
                self.unsaid.append((sender, opcode, payload))
            else:
                super().send(sender, opcode, payload)

    def give_back(self, oid):
        """Releases a buffer: the client may draw into it again."""
        self.buffers[oid].digest = None
        self.send(oid, 0)

    def place(self, oid):
        """The model's i the screen's first row shows once the buffer's damage is taken from it
        (what a compositor repaints), and the screen's width in points."""
        buffer = self.buffers[oid]
        width = self.widths[oid]
        if len(self.screen) != 4 * width:
            self.screen = bytearray(4 * width)
        for x1, x2 in self.damage:
            x1, x2 = max(x1, 0), min(x2, width)
            if x2 > x1:
                self.screen[4 * x1:4 * x2] = memoryview(buffer.memory)[buffer.offset + 4 * x1:buffer.offset + 4 * x2]
        self.damage = []
        row = bytes(self.screen)
        white = [row[4 * x:4 * x + 3] == b"\xff\xff\xff" for x in range(width)]
        runs, x = [], 0
        while x < width:
            if white[x]:
                start = x
                while x < width and white[x]:
                    x += 1
                runs.append((start, x))
            else:
                x += 1
        if not runs and self.held_since is None:
            # Start-up's black screen, before the first frame.
            return None, self.width
        points, scale = self.width, width / self.width
        matches = [i for i in frames.cycle(points) if frames.device_bars(i, points, scale) == runs]
        if not matches:
            self.wrong(f"commit {self.commits}: the first row's white runs {runs[:5]} are no frame of the model")
        return matches[0], points

    def wrong(self, what):
        print(what, file=sys.stderr)
        self.client.kill()
        sys.exit(4)

    def commit(self):
        if self.attached is None:
            fractional_compositor.Compositor.commit(self)
            return
        now = time.monotonic()
        previous, self.committed, self.attached = self.committed, self.attached, None
        committed = self.buffers[self.committed]
        committed.digest = committed.pixels()
        for oid, buffer in self.buffers.items():
            if buffer.written():
                self.written(f"wl_buffer@{oid}")
        self.commits += 1
        i, width = self.place(self.committed)
        if i is None:
            return
        if self.holding():
            self.during += 1
            self.held.append(self.committed)
        else:
            if previous is not None and previous != self.committed and previous in self.buffers:
                self.give_back(previous)
            if self.released_at is not None:
                self.follows(i, width)
        self.places.append(i)
        if self.commits == BEFORE:
            self.held_since = now
            self.held.append(self.committed)
            if self.mode == "quit":
                self.later(self.hold / 2, self.ask_quit)
            self.later(self.hold, self.release)

    def later(self, seconds, then):
        Holding.timers.append((time.monotonic() + seconds, then))

    def ask_quit(self):
        Holding.quit_asked = time.monotonic()
        self.client.send_signal(signal.SIGTERM)

    def release(self):
        self.released_at = time.monotonic()
        for message in self.unsaid:
            self.send(*message)
        # Every buffer held but the one shown goes back, the frames kept back are done.
        for oid in self.held:
            if oid != self.committed and oid in self.buffers:
                self.give_back(oid)
        for callback in self.callbacks:
            self.send(callback, 0, struct.pack("<I", 0))
            self.send(1, 1, struct.pack("<I", callback))
        self.callbacks = []

    def follows(self, i, width):
        """After the hold: the first commit shows how far the timer went; each one after it is
        the model's next frame."""
        if self.ticks is None:
            # The least ticks from the last frame before the hold, through those committed
            # during it, to this one.
            seen = self.places[BEFORE - 1:] + [i]
            self.ticks = sum(frames.least_ticks(width, a, b) for a, b in zip(seen, seen[1:]))
            return
        if frames.least_ticks(width, self.places[-1], i) != 1:
            self.wrong(f"after the hold, i = {i} is not the model's next frame after {self.places[-1]}")
        self.after += 1
        if self.after == AFTER:
            self.client.send_signal(signal.SIGTERM)

    def summary(self):
        return f"ticks {self.ticks} commits {self.during} after {self.after}"


Holding.timers = []
# The timers run on a thread of their own, due while the client is silent too, one message or
# timer at a time.
LOCK = threading.RLock()


class Locked(Holding):
    def handle(self, sender, opcode, body):
        with LOCK:
            super().handle(sender, opcode, body)


def main(argv):
    if len(argv) < 4 or argv[1] not in ("frames", "quit"):
        print(__doc__, file=sys.stderr)
        return 2
    Holding.mode, Holding.hold = argv[1], float(argv[2])
    compositors = []

    def holding(peer, client):
        compositors.append(Locked(peer, client))
        return compositors[0]

    def timers():
        while True:
            time.sleep(0.005)
            with LOCK:
                now = time.monotonic()
                due = [t for t in Holding.timers if t[0] <= now]
                Holding.timers[:] = [t for t in Holding.timers if t[0] > now]
                try:
                    for _, then in due:
                        then()
                except (BrokenPipeError, SystemExit):
                    return

    threading.Thread(target=timers, daemon=True).start()
    status = fractional_compositor.serve(holding, argv[3:], int(Holding.hold) + 30)
    if Holding.mode == "quit":
        if Holding.quit_asked is None:
            print("the client made too few commits for the hold", file=sys.stderr)
            return 125
        print(round((time.monotonic() - Holding.quit_asked) * 1000))
    elif compositors:
        print(compositors[0].summary())
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
