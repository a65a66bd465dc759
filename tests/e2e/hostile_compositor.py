#!/usr/bin/env python3
"""The fractional compositor (fractional_compositor.py), with a seat whose keyboard it gives a
keymap, and one thing a hostile compositor would do, as MODE says: runs COMMAND on it as that
one does and exits with its status.

  hostile_compositor.py short-keymap COMMAND...      a keymap file of 12 B, announced as 1 MiB
  hostile_compositor.py tiny-keymap COMMAND...       a keymap file of 1 B, announced as 4 GiB
  hostile_compositor.py huge-configure COMMAND...    the first configure 100000x100000
  hostile_compositor.py huge-reconfigure COMMAND...  the first 800x600, 100000x100000 after 5 commits

After each keymap it presses and releases Ctrl+Q, which a keyboard without a keymap cannot
read.
"""
import os
import socket
import struct
import sys

import fractional_compositor
import wayland_peer

KEYMAPS = {"short-keymap": (12, 1 << 20), "tiny-keymap": (1, 0xFFFFFFFF)}
HUGE = 100000
KEY_Q, CTRL = 16, 4  # evdev's Q; the Control modifier's bit in the usual keymaps


class Hostile(fractional_compositor.Compositor):
    globals = fractional_compositor.GLOBALS + [("wl_seat", 5)]
    mode = None

    def __init__(self, peer, client):
        super().__init__(peer, client)
        if self.mode == "huge-configure":
            self.width = self.height = HUGE

    def handle(self, sender, opcode, body):
        interface = self.objects.get(sender)
        super().handle(sender, opcode, body)
        words = [struct.unpack_from("<I", body, i)[0] for i in range(0, len(body) - len(body) % 4, 4)]
        if interface == "wl_registry" and opcode == 0 and self.objects.get(words[-1]) == "wl_seat":
            self.send(words[-1], 0, struct.pack("<I", 2))  # capabilities: a keyboard
        elif interface == "wl_seat" and opcode == 1:
            self.objects[words[0]] = "wl_keyboard"
            self.give_keymap(words[0])
        elif interface == "wl_surface" and opcode == 6 and self.mode == "huge-reconfigure" and self.commits == 5:
            self.configure(HUGE, HUGE, 2)

    def give_keymap(self, keyboard):
        if self.mode not in KEYMAPS:
            return
        holds, announced = KEYMAPS[self.mode]
        fd = os.memfd_create("keymap")
        os.write(fd, b"x" * holds)
        socket.send_fds(self.peer, [wayland_peer.message(keyboard, 0, struct.pack("<II", 1, announced))], [fd])
        os.close(fd)
        self.send(keyboard, 4, struct.pack("<IIIII", 1, CTRL, 0, 0, 0))
        for state in (1, 0):
            self.send(keyboard, 3, struct.pack("<IIII", 2 + state, 0, KEY_Q, state))


def main(argv):
    if len(argv) < 3 or argv[1] not in list(KEYMAPS) + ["huge-configure", "huge-reconfigure"]:
        print(__doc__, file=sys.stderr)
        return 2
    Hostile.mode = argv[1]
    return fractional_compositor.serve(Hostile, argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
