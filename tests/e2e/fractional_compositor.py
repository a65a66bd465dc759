#!/usr/bin/env python3
"""A Wayland compositor just able to show one full-screen client on an output it offers at a
fractional scale: runs COMMAND with WAYLAND_SOCKET set to its end of a socket pair, offers
wl_compositor, wl_shm, xdg_wm_base, wl_output, wp_viewporter and wp_fractional_scale_manager_v1,
configures the toplevel 800x600 and prefers scale 1.5 for it, releases each buffer once the
next is committed; after 10 commits prefers scale 2, after 10 more sends the client SIGTERM.
Exits with the client's status (124 if it still runs 20 s after start).

  fractional_compositor.py COMMAND...
"""
import os
import signal
import socket
import struct
import sys

import wayland_peer

WIDTH, HEIGHT = 800, 600
FIRST_SCALE, SECOND_SCALE = 180, 240  # in 120ths
GLOBALS = [("wl_compositor", 4), ("wl_shm", 1), ("xdg_wm_base", 1), ("wl_output", 2), ("wp_viewporter", 1),
           ("wp_fractional_scale_manager_v1", 1)]
# The requests that make objects: (interface, opcode) -> (the new object's interface, the
# argument that holds its id). wl_registry.bind names its interface itself.
MAKERS = {("wl_display", 0): ("wl_callback", 0), ("wl_display", 1): ("wl_registry", 0),
          ("wl_compositor", 0): ("wl_surface", 0), ("wl_compositor", 1): ("wl_region", 0),
          ("wl_surface", 3): ("wl_callback", 0), ("wl_shm", 0): ("wl_shm_pool", 0),
          ("wl_shm_pool", 0): ("wl_buffer", 0), ("xdg_wm_base", 2): ("xdg_surface", 0),
          ("xdg_surface", 1): ("xdg_toplevel", 0), ("wp_viewporter", 1): ("wp_viewport", 0),
          ("wp_fractional_scale_manager_v1", 1): ("wp_fractional_scale_v1", 0)}
DESTROYS = {"wl_surface": 0, "wl_buffer": 0, "wl_shm_pool": 1, "wl_region": 0, "xdg_surface": 0,
            "xdg_toplevel": 0, "xdg_wm_base": 0, "wp_viewport": 0, "wp_viewporter": 0,
            "wp_fractional_scale_v1": 0, "wp_fractional_scale_manager_v1": 0}


def string(text):
    return wayland_peer.string(text.encode())


class Compositor:
    globals = GLOBALS
    width, height = WIDTH, HEIGHT

    def __init__(self, peer, client):
        self.peer, self.client = peer, client
        self.objects = {1: "wl_display"}
        self.attached = self.committed = None
        self.commits = 0
        self.fraction = self.output = self.surface = None
        self.entered = False

    def received(self, fds):
        """The descriptors that came with the client's last bytes (the pools' memory)."""
        for fd in fds:
            os.close(fd)

    def send(self, sender, opcode, payload=b""):
        self.peer.sendall(wayland_peer.message(sender, opcode, payload))

    def handle(self, sender, opcode, body):
        interface = self.objects.get(sender)
        words = [struct.unpack_from("<I", body, i)[0] for i in range(0, len(body) - len(body) % 4, 4)]
        if interface == "wl_registry" and opcode == 0:
            name = words[0]
            made, new_id = self.globals[name - 1][0], words[-1]
            self.objects[new_id] = made
            if made == "wl_shm":
                for shm_format in (0, 1):
                    self.send(new_id, 0, struct.pack("<I", shm_format))
            elif made == "wl_output":
                self.output = new_id
                self.send(new_id, 0, struct.pack("<iiiii", 0, 0, 400, 300, 0) + string("fake") + string("fractional")
                          + struct.pack("<i", 0))
                self.send(new_id, 1, struct.pack("<Iiii", 3, WIDTH * 3 // 2, HEIGHT * 3 // 2, 60000))
                self.send(new_id, 3, struct.pack("<i", 2))
                self.send(new_id, 2)
            return
        if (interface, opcode) in MAKERS:
            made, at = MAKERS[(interface, opcode)]
            self.objects[words[at]] = made
            if made == "wl_callback":
                self.send(words[at], 0, struct.pack("<I", 0))
                self.send(1, 1, struct.pack("<I", words[at]))
            elif made == "wl_registry":
                for name, (offered, version) in enumerate(self.globals, 1):
                    self.send(words[at], 0, struct.pack("<I", name) + string(offered) + struct.pack("<I", version))
            elif made == "wl_surface":
                self.surface = words[at]
            elif made == "wp_fractional_scale_v1":
                self.fraction = words[at]
                self.send(self.fraction, 0, struct.pack("<I", FIRST_SCALE))
            return
        if DESTROYS.get(interface) == opcode:
            del self.objects[sender]
            self.send(1, 1, struct.pack("<I", sender))
        elif interface == "wl_surface" and opcode == 1:
            self.attached = words[0] or None
        elif interface == "wl_surface" and opcode == 6:
            self.commit()

    def toplevel(self):
        return next(i for i, name in self.objects.items() if name == "xdg_toplevel")

    def configure(self, width, height, serial):
        """Configures the toplevel full screen at WIDTH x HEIGHT."""
        states = struct.pack("<I", 2)  # xdg_toplevel.state.fullscreen
        xdg_surface = next(i for i, name in self.objects.items() if name == "xdg_surface")
        self.send(self.toplevel(), 0, struct.pack("<iiI", width, height, len(states)) + states)
        self.send(xdg_surface, 0, struct.pack("<I", serial))

    def commit(self):
        if self.attached is None:
            # The first commit, with no buffer: the first configure.
            self.configure(self.width, self.height, 1)
            return
        if not self.entered:
            self.entered = True
            self.send(self.surface, 0, struct.pack("<I", self.output))
        if self.committed is not None and self.committed != self.attached and self.committed in self.objects:
            self.send(self.committed, 0)
        self.committed, self.attached = self.attached, None
        self.commits += 1
        self.counted()

    def counted(self):
        """What the compositor does once self.commits frames have been committed."""
        if self.commits == 10:
            self.send(self.fraction, 0, struct.pack("<I", SECOND_SCALE))
        elif self.commits == 20:
            self.client.send_signal(signal.SIGTERM)


def serve(compositor_class, command, limit=20):
    """Runs COMMAND on a compositor of COMPOSITOR_CLASS until either ends, for LIMIT seconds at
    most; returns its status."""
    ours, client = wayland_peer.start_client(command)
    wayland_peer.give_up_after(client, limit)
    compositor = compositor_class(ours, client)
    pending = b""
    while True:
        try:
            data, fds, _, _ = socket.recv_fds(ours, 65536, 16)
        except ConnectionResetError:
            break
        compositor.received(fds)
        if not data:
            break
        pending += data
        while len(pending) >= 8:
            sender, word = struct.unpack_from("<II", pending)
            size = word >> 16
            if len(pending) < size:
                break
            try:
                compositor.handle(sender, word & 0xFFFF, pending[8:size])
            except BrokenPipeError:
                # The client is gone; what it sent last is of no more use.
                pending = b""
                break
            pending = pending[size:]
    return client.wait()


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    return serve(Compositor, argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
