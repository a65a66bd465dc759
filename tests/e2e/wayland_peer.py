#!/usr/bin/env python3
"""A Wayland compositor that misbehaves, for one client: runs COMMAND with WAYLAND_SOCKET set to
its end of a socket pair and, on the other end, does as MODE says; exits with the command's
status.

  wayland_peer.py error COMMAND...     answers the client's first requests with a protocol error
                                       on its registry, whose message carries terminal escapes
  wayland_peer.py close COMMAND...     closes the connection at once
  wayland_peer.py garbage COMMAND...   sends an event its sender does not have
  wayland_peer.py silent COMMAND...    reads the client's requests and never answers
"""
import os
import signal
import socket
import struct
import subprocess
import sys

# An OSC that retitles the terminal, and a clear-screen, inside the compositor's message.
ESCAPED_MESSAGE = b"go away\x1b]0;owned\x07\x1b[2J now"


def message(sender, opcode, payload):
    return struct.pack("<II", sender, (8 + len(payload)) << 16 | opcode) + payload


def string(text):
    data = text + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def start_client(command):
    """Runs COMMAND on its end of a new socket pair; returns our end and the process."""
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    env = dict(os.environ, WAYLAND_SOCKET=str(theirs.fileno()))
    env.pop("WAYLAND_DISPLAY", None)
    client = subprocess.Popen(command, env=env, pass_fds=[theirs.fileno()])
    theirs.close()
    return ours, client


def give_up_after(client, seconds):
    """Kills CLIENT and exits with 124 if it still runs SECONDS from now."""
    def give_up(*_):
        client.kill()
        print(f"the client still ran {seconds} s after start", file=sys.stderr)
        sys.exit(124)

    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(seconds)


def main(argv):
    if len(argv) < 3 or argv[1] not in ("error", "close", "garbage", "silent"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, command = argv[1], argv[2:]
    ours, client = start_client(command)
    if mode == "close":
        ours.close()
    elif mode == "silent":
        pass
    elif mode == "garbage":
        # An event wl_display does not have.
        ours.sendall(message(1, 9, b""))
    else:
        # wl_display.get_registry made wl_registry@2; wl_display.error(object, code, message).
        ours.recv(4096)
        ours.sendall(message(1, 0, struct.pack("<II", 2, 0) + string(ESCAPED_MESSAGE)))
    # A wait with a timeout polls; this one ends as the client does, or 20 s after start.
    give_up_after(client, 20)
    status = client.wait()
    # At once, as the client's own end: the interpreter's teardown takes a while.
    os._exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
