#!/usr/bin/env python3
"""The fractional compositor (fractional_compositor.py), which never releases a buffer: runs
COMMAND on it for SECONDS from its first frame, then sends it SIGTERM, and checks that the
client draws into none of the buffers it committed. It maps each pool's memory as the client
shares it, takes a digest of each buffer as it is committed, and after every commit compares
every buffer still alive with its digest, and a buffer the client destroys once more as it goes.
Prints how many frames were committed, how many of them after the first SETTLE seconds (past
the client's patience with a buffer held), how many buffers there were, how many the client
destroyed, and the most alive at once; exits with the client's status, or 3 on the first buffer
written while held (124 if the client still runs 10 s after the SIGTERM was due).

  hoarding_compositor.py SECONDS COMMAND...
"""
import hashlib
import mmap
import os
import signal
import struct
import sys
import threading
import time

import fractional_compositor

SETTLE = 2


class Hoarding(fractional_compositor.Compositor):
    seconds = 0

    def __init__(self, peer, client):
        super().__init__(peer, client)
        # Ids come back once their objects are gone: each buffer is kept as what it was made of.
        self.fds, self.pools, self.buffers = [], {}, {}  # pool id: mmap; buffer id: Buffer
        self.made = self.destroyed = self.most = 0
        self.first = None
        self.settled = 0  # frames committed SETTLE s or more after the first

    def received(self, fds):
        self.fds += fds

    class Buffer:
        def __init__(self, memory, offset, size):
            self.memory, self.offset, self.size, self.digest = memory, offset, size, None

        def pixels(self):
            return hashlib.sha1(memoryview(self.memory)[self.offset:self.offset + self.size]).digest()

        def written(self):
            return self.digest is not None and self.pixels() != self.digest

    def written(self, what):
        print(f"{what} was written after its commit, never released", file=sys.stderr)
        self.client.kill()
        sys.exit(3)

    def handle(self, sender, opcode, body):
        interface = self.objects.get(sender)
        words = [struct.unpack_from("<i", body, i)[0] for i in range(0, len(body) - len(body) % 4, 4)]
        if interface == "wl_shm" and opcode == 0:
            # create_pool(new id, fd, size): the fd came as ancillary data, in order.
            fd = self.fds.pop(0)
            self.pools[words[0]] = mmap.mmap(fd, words[1], prot=mmap.PROT_READ)
            os.close(fd)
        elif interface == "wl_shm_pool" and opcode == 0:
            # create_buffer(new id, offset, width, height, stride, format)
            self.buffers[words[0]] = self.Buffer(self.pools[sender], words[1], words[3] * words[4])
            self.made += 1
            self.most = max(self.most, len(self.buffers))
        elif interface == "wl_shm_pool" and opcode == 1:
            # The pool's buffers keep its memory; what is left of a pool goes with its last one.
            del self.pools[sender]
        elif interface == "wl_buffer" and opcode == 0:
            self.destroyed += 1
            if self.buffers.pop(sender).written():
                self.written(f"wl_buffer@{sender}, destroyed now,")
        super().handle(sender, opcode, body)

    def commit(self):
        if self.attached is None:
            super().commit()
            return
        # As a compositor that keeps every buffer: none is ever released.
        self.committed, self.attached = self.attached, None
        committed = self.buffers[self.committed]
        if committed.digest is None:
            committed.digest = committed.pixels()
        for oid, buffer in self.buffers.items():
            if buffer.written():
                self.written(f"wl_buffer@{oid}")
        now = time.monotonic()
        if self.first is None:
            self.first = now
            end = threading.Timer(self.seconds, self.client.send_signal, [signal.SIGTERM])
            end.daemon = True
            end.start()
        self.commits += 1
        self.settled += now - self.first >= SETTLE

    def summary(self):
        return (f"{self.commits} frames, {self.settled} after {SETTLE} s, {self.made} buffers, "
                f"{self.destroyed} destroyed, at most {self.most} alive, none written")


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit() or int(argv[1]) <= SETTLE:
        print(__doc__, file=sys.stderr)
        return 2
    Hoarding.seconds = int(argv[1])
    compositors = []

    def hoarding(peer, client):
        compositors.append(Hoarding(peer, client))
        return compositors[0]

    status = fractional_compositor.serve(hoarding, argv[2:], Hoarding.seconds + 10)
    if compositors:
        print(compositors[0].summary())
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
