#!/usr/bin/env python3
"""An X server that misbehaves in one way, for the start-up tests. It takes a display number
no one holds (its lock file and sockets, as an X server does), writes the number to FILE, and
answers every connection as MODE says:

  silent          reads the client's setup request and never answers
  huge            says a setup of 256 kB follows, then sends nothing more
  noise           sends bytes that are no setup at all
  close           hangs up once it has the client's setup request
  refuse-empty    refuses the connection and gives no reason
  refuse-escapes  refuses with a reason full of terminal control sequences
  mute            sends a well-formed setup, then answers no request

Usage: fake_xserver.py MODE FILE
"""
import os
import selectors
import signal
import socket
import struct
import sys

from display_claim import claim

MODE, NUMBER_FILE = sys.argv[1], sys.argv[2]
ESCAPES = b"No entry\x1b]0;owned\x07 for you\x1b[2J\x9b31m"


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def setup_reply(order):
    """A setup with one screen of 640x480 at depth 24: enough for xcb to call it well-formed."""
    vendor = pad(b"fake")
    formats = struct.pack(order + "BBB5x", 24, 32, 32)
    visual = struct.pack(order + "IBBHIII4x", 0x21, 4, 8, 256, 0xFF0000, 0xFF00, 0xFF)
    depth = struct.pack(order + "BxH4x", 24, 1) + visual
    screen = struct.pack(order + "IIIIIHHHHHHIBBBB", 0x100, 0x20, 0xFFFFFF, 0, 0, 640, 480, 169, 127, 1, 1,
                         0x21, 0, 0, 24, 1) + depth
    body = struct.pack(order + "IIIIHHBBBBBBBB4x", 1, 0x200000, 0x1FFFFF, 0, 4, 65535, 1, 1, 0, 0, 32, 32, 8,
                       255) + vendor + formats + screen
    return struct.pack(order + "BxHHH", 1, 11, 0, len(body) // 4) + body


def answer(order):
    if MODE == "huge":
        return struct.pack(order + "BxHHH", 1, 11, 0, 0xFFFF)
    if MODE == "noise":
        return b"Z" * (8 + 0x5A5A * 4)
    if MODE in ("refuse-empty", "refuse-escapes"):
        reason = ESCAPES if MODE == "refuse-escapes" else b""
        return struct.pack(order + "BBHHH", 0, len(reason), 11, 0, len(pad(reason)) // 4) + pad(reason)
    if MODE == "mute":
        return setup_reply(order)
    return b""


def main():
    number, lock, path, listeners = claim()

    def leave(*_):
        for f in (path, lock):
            try:
                os.unlink(f)
            except OSError:
                pass
        os._exit(0)

    signal.signal(signal.SIGTERM, leave)
    signal.signal(signal.SIGINT, leave)
    with open(NUMBER_FILE + ".tmp", "w") as f:
        f.write(f"{number}\n")
    os.rename(NUMBER_FILE + ".tmp", NUMBER_FILE)

    selector = selectors.DefaultSelector()
    for s in listeners:
        selector.register(s, selectors.EVENT_READ, None)
    kept = []  # connections left open and unanswered
    while True:
        for key, _ in selector.select():
            if key.data is None:
                client, _ = key.fileobj.accept()
                selector.register(client, selectors.EVENT_READ, b"")
                continue
            client = key.fileobj
            data = key.data + client.recv(4096)
            selector.unregister(client)
            if len(data) == 0:
                client.close()
                continue
            if len(data) < 12:
                selector.register(client, selectors.EVENT_READ, data)
                continue
            if MODE == "close":
                client.close()
                continue
            reply = answer("<" if data[0:1] == b"l" else ">")
            if reply:
                client.sendall(reply)
            if MODE.startswith("refuse"):
                client.close()
            else:
                kept.append(client)


main()
