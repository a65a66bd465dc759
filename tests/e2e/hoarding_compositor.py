#!/usr/bin/env python3
"""The fractional compositor (fractional_compositor.py), which never releases a buffer: runs
COMMAND on it and checks that the client draws into none of the buffers it committed. It maps
each pool's memory as the client shares it, takes a digest of each buffer as it is committed,
and after every commit compares every buffer committed before with its digest. After COMMITS
frames with a buffer it sends the client SIGTERM and prints how many buffers there were and how
many the client destroyed; exits with the client's status, or 3 on the first buffer written
while held (124 if the client still runs 20 s after start: its frames stopped).

  hoarding_compositor.py COMMITS COMMAND...
"""
import hashlib
import mmap
import signal
import struct
import sys

import fractional_compositor


class Hoarding(fractional_compositor.Compositor):
    frames = 0

    def __init__(self, peer, client):
        super().__init__(peer, client)
        # Ids come back once their objects are gone: each buffer is kept as what it was made of.
        self.fds, self.pools, self.buffers = [], {}, {}  # pool id: mmap; buffer id: Buffer
        self.held = []  # every buffer committed, destroyed ones included
        self.destroyed = 0

    def received(self, fds):
        self.fds += fds

    class Buffer:
        def __init__(self, memory, offset, size):
            self.memory, self.offset, self.size, self.digest = memory, offset, size, None

        def pixels(self):
            return hashlib.sha1(memoryview(self.memory)[self.offset:self.offset + self.size]).digest()

    def handle(self, sender, opcode, body):
        interface = self.objects.get(sender)
        words = [struct.unpack_from("<i", body, i)[0] for i in range(0, len(body) - len(body) % 4, 4)]
        if interface == "wl_shm" and opcode == 0:
            # create_pool(new id, fd, size): the fd came as ancillary data, in order.
            self.pools[words[0]] = mmap.mmap(self.fds.pop(0), words[1], prot=mmap.PROT_READ)
        elif interface == "wl_shm_pool" and opcode == 0:
            # create_buffer(new id, offset, width, height, stride, format)
            self.buffers[words[0]] = self.Buffer(self.pools[sender], words[1], words[3] * words[4])
        elif interface == "wl_buffer" and opcode == 0:
            self.destroyed += 1
            del self.buffers[sender]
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
            self.held.append(committed)
        for n, buffer in enumerate(self.held, 1):
            if buffer.pixels() != buffer.digest:
                print(f"buffer {n} of those committed was written after its commit, never released", file=sys.stderr)
                self.client.kill()
                sys.exit(3)
        self.commits += 1
        if self.commits == self.frames:
            print(f"{self.commits} frames, {len(self.held)} buffers, {self.destroyed} destroyed, none written")
            self.client.send_signal(signal.SIGTERM)


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    Hoarding.frames = int(argv[1])
    return fractional_compositor.serve(Hoarding, argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
