#!/usr/bin/env python3
"""The fractional compositor (scale 1.5, a toplevel of 800x600) with another ending, as MODE says:

  resizing_compositor.py resize COMMAND...   after 10 commits configures the toplevel 640x480,
                                             the screen changing size; after 10 more sends the
                                             client SIGTERM
  resizing_compositor.py close COMMAND...    after 10 commits asks the client to close
                                             (xdg_toplevel.close); prints how many ms it took
                                             the client to end after that
Exits with the client's status (124 if it still runs 20 s after start).
"""
import signal
import sys
import time

import fractional_compositor


class Resizing(fractional_compositor.Compositor):
    def counted(self):
        if self.commits == 10:
            self.configure(640, 480, 2)
        elif self.commits == 20:
            self.client.send_signal(signal.SIGTERM)


class Closing(fractional_compositor.Compositor):
    asked = None

    def counted(self):
        if self.commits == 10:
            self.send(self.toplevel(), 1)
            Closing.asked = time.monotonic()


def main(argv):
    modes = {"resize": Resizing, "close": Closing}
    if len(argv) < 3 or argv[1] not in modes:
        print(__doc__, file=sys.stderr)
        return 2
    status = fractional_compositor.serve(modes[argv[1]], argv[2:])
    if argv[1] == "close":
        if Closing.asked is None:
            print("the client made too few commits to be asked to close", file=sys.stderr)
            return 125
        print(round((time.monotonic() - Closing.asked) * 1000))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
