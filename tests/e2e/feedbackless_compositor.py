#!/usr/bin/env python3
"""The fractional compositor (fractional_compositor.py), offering presentation-time as well but
never telling of a frame presented or discarded, as a compositor that scans a buffer out may
not: runs COMMAND on it, sends it SIGTERM after 20 commits with a buffer, and exits with its
status (124 if it still runs 20 s after start).

  feedbackless_compositor.py COMMAND...
"""
import signal
import sys

import fractional_compositor

fractional_compositor.MAKERS[("wp_presentation", 1)] = ("wp_presentation_feedback", 1)


class Feedbackless(fractional_compositor.Compositor):
    globals = fractional_compositor.GLOBALS + [("wp_presentation", 1)]

    def counted(self):
        if self.commits == 20:
            self.client.send_signal(signal.SIGTERM)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(fractional_compositor.serve(Feedbackless, sys.argv[1:]))
