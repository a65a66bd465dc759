#!/usr/bin/env python3
"""An X server that misbehaves: a proxy between one client and a real server that changes what
passes by the rules of a case from CASES. It takes a free display number as an X server does,
writes it and a newline to stdout once it listens, serves every connection the client opens
(barslide opens a second one for Present's events) and ends once they have all ended.

    hostile_xproxy.py CASE REAL_DISPLAY_NUMBER
    hostile_xproxy.py --list        prints each case's name and what barslide is to do there
    REQUEST_LOG=FILE hostile_xproxy.py log-requests REAL_DISPLAY_NUMBER
                                    changes nothing, logs each request (LogRequests)

A rule names the requests, replies or events it alters by their extension (its name, as the
client asks QueryExtension for it; "core" for the core protocol, whose "minor" is the major
opcode) and by the request's minor opcode or the event's type. Requests are numbered as the
server numbers them, so a reply or an error is matched to the request it answers. Only a
little-endian client is understood, which is every client on this machine.
"""
import array
import os
import random
import select
import socket
import struct
import time
import sys
import time

from display_claim import claim

X_QUERY_EXTENSION = 98
X_REPLY, X_GENERIC_EVENT = 1, 35
PRESENT_COMPLETE_NOTIFY, PRESENT_IDLE_NOTIFY = 1, 2
PRESENT_PIXMAP = 1
SHM_CREATE_PIXMAP = 5
RANDR_GET_MONITORS = 42


def pad4(n):
    return (n + 3) & ~3


class Rule:
    """Does nothing; a rule overrides what it alters. `n` counts what it matched so far.
    `delay`: the seconds everything the server sends is held before it goes on."""

    delay = 0.0

    def __init__(self):
        self.n = 0

    def request(self, proxy, data):
        return data

    def reply(self, proxy, request, data):
        return data

    def event(self, proxy, data):
        return data

    def before(self, proxy, data):
        """What to pass to the client before `data`, a whole unit from the server."""
        return b""

    def error(self, proxy, request, data):
        """An error from the server, for `request` (major, minor)."""
        return data

    def sent(self, proxy, data):
        """`data`, a whole unit, goes to the client."""


def put(data, offset, fmt, value):
    """`value` may be a number or a function of how many times the rule matched before."""
    data[offset:offset + struct.calcsize(fmt)] = struct.pack(fmt, value)


class FailRequest(Rule):
    """Makes the server refuse a request, in its place in the stream: the resource id at
    `offset` is replaced by one no client holds, and the server answers with an error whose
    major and minor opcodes are the request's."""

    def __init__(self, extension, minor, offset):
        super().__init__()
        self.extension, self.minor, self.offset = extension, minor, offset

    def request(self, proxy, data):
        if proxy.is_request(data, self.extension, self.minor):
            self.n += 1
            put(data, self.offset, "<I", 0)
        return data


class DropEvent(Rule):
    """The events of `extension` (a GenericEvent of it) with type `evtype` never arrive."""

    def __init__(self, extension, evtype):
        super().__init__()
        self.extension, self.evtype = extension, evtype

    def event(self, proxy, data):
        if proxy.is_generic_event(data, self.extension, self.evtype):
            self.n += 1
            return None
        return data


class RewriteEvent(Rule):
    """Writes `value` (or value(n) for the n-th such event, from 0) as `fmt` at `offset` of each
    GenericEvent of `extension` with type `evtype`; several fields: several (offset, fmt, value)."""

    def __init__(self, extension, evtype, *fields):
        super().__init__()
        self.extension, self.evtype, self.fields = extension, evtype, fields

    def event(self, proxy, data):
        if proxy.is_generic_event(data, self.extension, self.evtype):
            for offset, fmt, value in self.fields:
                put(data, offset, fmt, value(self.n) if callable(value) else value)
            self.n += 1
        return data


class RewriteReply(Rule):
    """As RewriteEvent, for the replies to the requests of `extension` with minor opcode `minor`
    (the offset counts from the reply's first byte; a reply longer than 32 bytes is whole)."""

    def __init__(self, extension, minor, *fields):
        super().__init__()
        self.extension, self.minor, self.fields = extension, minor, fields

    def reply(self, proxy, request, data):
        if proxy.names(request, self.extension, self.minor):
            for offset, fmt, value in self.fields:
                if offset + struct.calcsize(fmt) <= len(data):
                    put(data, offset, fmt, value(self.n) if callable(value) else value)
            self.n += 1
        return data


X_CREATE_GC, X_CHANGE_GC, X_POLY_FILL_RECTANGLE = 55, 56, 70
GC_FOREGROUND = 1 << 2


class LogRequests(Rule):
    """Alters nothing: writes every request to the file REQUEST_LOG names, a line each,
        ms connection major minor bytes [fill DRAWABLE GC x,y,w,h ... | pen GC PIXEL]
    with the rectangles of a PolyFillRectangle and the colour a CreateGC or ChangeGC gives a
    context (the values follow the mask's bits in order: the foreground after the function and
    the plane mask)."""

    def __init__(self):
        super().__init__()
        self.log = open(os.environ["REQUEST_LOG"], "a", buffering=1)

    def request(self, proxy, data):
        self.n += 1
        line = f"{time.monotonic() * 1000:.1f} {id(proxy) % 100000} {data[0]} {data[1]} {len(data)}"
        if data[0] == X_POLY_FILL_RECTANGLE:
            drawable, gc = struct.unpack_from("<II", data, 4)
            rects = [struct.unpack_from("<hhHH", data, at) for at in range(12, len(data) - 7, 8)]
            line += f" fill {drawable} {gc} " + " ".join(",".join(map(str, r)) for r in rects)
        elif data[0] in (X_CREATE_GC, X_CHANGE_GC):
            gc_at, mask_at = (4, 12) if data[0] == X_CREATE_GC else (4, 8)
            gc, mask = struct.unpack_from("<I", data, gc_at)[0], struct.unpack_from("<I", data, mask_at)[0]
            if mask & GC_FOREGROUND:
                before = bin(mask & (GC_FOREGROUND - 1)).count("1")
                line += f" pen {gc} {struct.unpack_from('<I', data, mask_at + 4 + 4 * before)[0]}"
        print(line, file=self.log)
        return data


# A CompleteNotify's UST at 24, its MSC at 32 (both CARD64).
class Delay(Rule):
    """Every reply, event and error, and the connection setup, reaches the client `seconds`
    after the server sent it, in order: a slow link, as far off as a satellite's."""

    def __init__(self, seconds):
        super().__init__()
        self.delay = seconds

    def event(self, proxy, data):
        self.n += 1
        return data


def wild(seed):
    generator = random.Random(seed)
    return lambda n: generator.choice([0, 1, 2**63 - 1, 2**63, 2**64 - 1, generator.getrandbits(64)])


X_CREATE_WINDOW, X_CHANGE_PROPERTY, X_CREATE_PIXMAP, X_CREATE_CURSOR, X_NO_OPERATION = 1, 18, 53, 93, 127
X_CONFIGURE_NOTIFY, X_DESTROY_NOTIFY, X_SEND_EVENT_BIT = 22, 17, 0x80
X_BAD_ALLOC = 11
RANDR_SCREEN_CHANGE_NOTIFY = 0


def later(sequence, than):
    """Whether the 16-bit `sequence` is `than` or past it."""
    return (sequence - than) & 0xFFFF < 0x8000


class Refuse(Rule):
    """The server never sees the core request `opcode` (those of them `which(data)` picks): a
    NoOperation of its length goes in its place, so that the numbering stays the server's, and
    the client gets the error `code` for it, in its place, before whatever the server sends for
    a later request. The error names the request's opcode, or the major opcode of the extension
    `named`."""

    def __init__(self, opcode, code, which=lambda data: True, named=None):
        super().__init__()
        self.opcode, self.code, self.owed, self.which, self.named = opcode, code, [], which, named

    def request(self, proxy, data):
        if data[0] == self.opcode and self.which(data):
            self.n += 1
            major = self.opcode if self.named is None else proxy.major(self.named)
            error = struct.pack("<BBHIHB21x", 0, self.code, proxy.sequence, 0, 0, major)
            self.owed.append((proxy, proxy.sequence, error))
            data[0] = X_NO_OPERATION
        return data

    def before(self, proxy, data):
        sequence = struct.unpack_from("<H", data, 2)[0]
        due = [o for o in self.owed if o[0] is proxy and later(sequence, o[1])]
        self.owed = [o for o in self.owed if o not in due]
        return b"".join(error for _, _, error in due)


class Inject(Rule):
    """Passes the client events of the server's kind (each 32 bytes, numbered as the last unit
    the server sent it) along with its requests, once it has made its window: those
    `due(proxy, seconds since, window, root)` gives at each request. As any client could have
    had the server send them (SendEvent), or as a server whose screen keeps changing would."""

    def __init__(self, due):
        super().__init__()
        self.due = due
        self.proxy = self.since = None
        self.sequence = 0

    def request(self, proxy, data):
        if data[0] == X_CREATE_WINDOW and self.proxy is None:
            self.proxy, self.since = proxy, time.monotonic()
            self.window, self.root = struct.unpack_from("<II", data, 4)
        elif proxy is self.proxy:
            events = self.due(proxy, time.monotonic() - self.since, self.window, self.root, self.n)
            proxy.client.sendall(b"".join(e[0:2] + struct.pack("<H", self.sequence) + e[4:] for e in events))
            self.n += len(events)
        return data

    def before(self, proxy, data):
        if proxy is self.proxy:
            self.sequence = struct.unpack_from("<H", data, 2)[0]
        return b""


def synthetic_structure(proxy, seconds, window, root, sent):
    """A second after the window was made: a ConfigureNotify of 10x10 and one of 65535x65535,
    then a DestroyNotify, all sent by a client."""
    if seconds < 1 or sent:
        return []
    return [struct.pack("<BBHIIIhhHHHB5x", X_CONFIGURE_NOTIFY | X_SEND_EVENT_BIT, 0, 0, window, window, 0, 0, 0, w, h,
                        0, 0) for w, h in ((10, 10), (65535, 65535))] + \
        [struct.pack("<BBHII20x", X_DESTROY_NOTIFY | X_SEND_EVENT_BIT, 0, 0, window, window)]


def randr_storm(proxy, seconds, window, root, sent):
    """RandR's ScreenChangeNotify, ten thousand a second for five seconds from half a second
    after the window was made (at most five hundred a request)."""
    due = min(int(min(seconds - 0.5, 5.0) * 10000) - sent, 500)
    notify = struct.pack("<BBHIIIIHHHHHH", proxy.extensions["RANDR"][1] + RANDR_SCREEN_CHANGE_NOTIFY, 1, 0, 0, 0,
                         root, window, 0, 0, 640, 480, 170, 127)
    return [notify] * max(due, 0)


class WindowGoneError(Refuse):
    """Once, `after` seconds after the client first asked the geometry of a window (the one
    handed over to it), its next PresentPixmap is refused with BadWindow naming that window,
    which the server still has: an error that names the window is no word that it is gone."""

    X_GET_GEOMETRY, X_BAD_WINDOW = 14, 3

    def __init__(self, after):
        super().__init__(None, self.X_BAD_WINDOW)
        self.after, self.since = after, None

    def request(self, proxy, data):
        if data[0] == self.X_GET_GEOMETRY and self.since is None:
            self.since = time.monotonic()
        elif (self.since is not None and not self.n and time.monotonic() - self.since >= self.after
              and proxy.is_request(data, "Present", PRESENT_PIXMAP)):
            self.n += 1
            window = struct.unpack_from("<I", data, 4)[0]
            self.owed.append((proxy, proxy.sequence, struct.pack("<BBHIHB21x", 0, self.code, proxy.sequence, window,
                                                                 data[1], data[0])))
            data[0] = X_NO_OPERATION
        return data


class Misname(Rule):
    """The errors that answer the requests of `extension` with minor opcode `minor` name the
    major opcode `major` in place of the request's."""

    def __init__(self, extension, minor, major):
        super().__init__()
        self.extension, self.minor, self.major = extension, minor, major

    def error(self, proxy, request, data):
        if proxy.names(request, self.extension, self.minor):
            self.n += 1
            data[10] = self.major
        return data


class LatePresents(Rule):
    """Every PresentPixmap aimed at a refresh (its target MSC, at 48, not 0) is aimed `refreshes`
    later: the server holds each that much longer in its queue, all in the order they came."""

    def __init__(self, refreshes):
        super().__init__()
        self.refreshes = refreshes

    def request(self, proxy, data):
        if proxy.is_request(data, "Present", PRESENT_PIXMAP):
            target = struct.unpack_from("<Q", data, 48)[0]
            if target:
                self.n += 1
                put(data, 48, "<Q", target + self.refreshes)
        return data


class OvertakenPresents(Rule):
    """Every `every`-th PresentPixmap aimed at a refresh is aimed `refreshes` later: the ones
    sent after it, for earlier refreshes, are copied first, and it lands on top of them, an
    older frame over newer ones (as a server that stopped copies at once the presents whose
    refresh passed meanwhile, ahead of one it queued before)."""

    def __init__(self, every, refreshes):
        super().__init__()
        self.every, self.refreshes, self.seen = every, refreshes, 0

    def request(self, proxy, data):
        if proxy.is_request(data, "Present", PRESENT_PIXMAP):
            target = struct.unpack_from("<Q", data, 48)[0]
            if target:
                self.seen += 1
                if self.seen % self.every == 0:
                    self.n += 1
                    put(data, 48, "<Q", target + self.refreshes)
        return data


class NonsenseCompletion(Rule):
    """The `at`-th CompleteNotify (from 0) tells a UST of 0, which ends the client's use of
    Present; the others pass as they are. Prints "given up" to stdout as it goes."""

    def __init__(self, at):
        super().__init__()
        self.at, self.seen = at, 0

    def event(self, proxy, data):
        if proxy.is_generic_event(data, "Present", PRESENT_COMPLETE_NOTIFY):
            if self.seen == self.at:
                self.n += 1
                put(data, 24, "<Q", 0)
                print("given up", flush=True)
            self.seen += 1
        return data


class PresentsAfterError(Rule):
    """Alters nothing: counts the PresentPixmap requests that come after the first error the
    client was sent."""

    def __init__(self):
        super().__init__()
        self.erred = False

    def request(self, proxy, data):
        if self.erred and proxy.is_request(data, "Present", PRESENT_PIXMAP):
            self.n += 1
        return data

    def sent(self, proxy, data):
        self.erred = self.erred or data[0] == 0


class OnSecond(Rule):
    """Acts once on the client's second connection (Present's events), `after` seconds into it;
    the first stays as it is."""

    def __init__(self, after):
        super().__init__()
        self.after, self.first, self.since = after, None, None

    def before(self, proxy, data):
        if self.first is None:
            self.first = proxy
        elif proxy is not self.first and not self.n:
            self.since = self.since or time.monotonic()
            if time.monotonic() - self.since >= self.after:
                self.n += 1
                self.act(proxy)
        return b""


class CloseSecond(OnSecond):
    """Closes the second connection, as a server that ends one client's connection does."""

    def act(self, proxy):
        proxy.client.shutdown(socket.SHUT_RDWR)


class HoldSecond(OnSecond):
    """Holds everything the server sends on the second connection (IdleNotify, CompleteNotify)
    for `seconds`, then lets it through in order. Prints "holding" to stdout as the hold
    begins."""

    def __init__(self, after, seconds):
        super().__init__(after)
        self.seconds = seconds

    def act(self, proxy):
        proxy.hold_until = time.monotonic() + self.seconds
        print("holding", flush=True)


# name: (what barslide does there, the rules). "bars": the bars keep moving on the real
# server, no line, and SIGTERM ends it with status 0; "line": one line on stderr and status 1;
# "shown": as "bars", and the screen shows one frame of the bars.
CASES = {
    "no-idle-notify": ("bars", [DropEvent("Present", PRESENT_IDLE_NOTIFY)]),
    "present-pixmap-error": ("bars", [FailRequest("Present", PRESENT_PIXMAP, 4)]),
    "shm-create-pixmap-error": ("bars", [FailRequest("MIT-SHM", SHM_CREATE_PIXMAP, 8)]),
    "ust-zero": ("bars", [RewriteEvent("Present", PRESENT_COMPLETE_NOTIFY, (24, "<Q", 0))]),
    "wild-ust-msc": ("bars", [RewriteEvent("Present", PRESENT_COMPLETE_NOTIFY,
                                           (24, "<Q", wild(1)), (32, "<Q", wild(2)))]),
    "wild-first-completion": ("bars", [RewriteEvent("Present", PRESENT_COMPLETE_NOTIFY,
                                                    (24, "<Q", lambda n: 2**64 - 1 if n == 0 else 2**63 + n),
                                                    (32, "<Q", lambda n: 2**64 - 1 - n))]),
    # The monitors' count (at 12) far past the monitors the reply holds: no monitor is read from
    # it, and the window covers the root.
    "monitor-count-past-the-reply": ("bars", [RewriteReply("RANDR", RANDR_GET_MONITORS, (12, "<I", 1000))]),
    # Requests that make what the window needs, refused: one line, not a black screen for ever.
    "create-window-bad-alloc": ("line", [Refuse(X_CREATE_WINDOW, X_BAD_ALLOC)]),
    "cursor-pixmap-bad-alloc": ("line", [Refuse(X_CREATE_PIXMAP, X_BAD_ALLOC)]),
    "create-cursor-bad-alloc": ("line", [Refuse(X_CREATE_CURSOR, X_BAD_ALLOC)]),
    # Another client's word on the window's size and end is not the server's.
    "synthetic-configure-and-destroy": ("bars", [Inject(synthetic_structure)]),
    # Only the latest state counts, acted on once a refresh at most.
    "randr-notify-storm": ("bars", [Inject(randr_storm)]),
    # An error naming the window handed over, which the server still has.
    "window-error-not-gone": ("handed-bars", [WindowGoneError(1.0)]),
    # An error is the answer to the request its sequence number names, whatever opcode it
    # names: the window's icon refused with an error naming Present is no refusal of Present's,
    # which goes on presenting; a PresentPixmap refused with an error naming a core request is.
    "core-error-naming-present": ("presenting", [Refuse(X_CHANGE_PROPERTY, X_BAD_ALLOC, lambda data: len(data) > 4096,
                                                        "Present"), PresentsAfterError()]),
    "present-error-naming-core": ("bars", [FailRequest("Present", PRESENT_PIXMAP, 4),
                                           Misname("Present", PRESENT_PIXMAP, X_CREATE_WINDOW)]),
    # Present given up while the server still holds presents for later refreshes, five frames'
    # worth (test_present_given_up.sh).
    "given-up-while-queued": ("given-up", [LatePresents(15), NonsenseCompletion(60)]),
    # An older frame's present lands after newer ones, now and then: the window is shown
    # again whole, and shows one frame of the bars.
    "presents-overtaken": ("shown", [OvertakenPresents(10, 12)]),
    # The server ends the connection Present's events come on: they come on the other.
    "second-connection-closed": ("bars", [CloseSecond(1.0)]),
    # A slow link: every answer late. The frames keep their pace (test_slow_link.sh), and
    # start-up waits as long as the server keeps answering.
    "delay-300ms": ("slow", [Delay(0.3)]),
    "delay-1500ms": ("slow", [Delay(1.5)]),
    # Every pixmap held for 3 s (test_host_contract.sh's held_buffers row).
    "present-events-held-3s": ("held", [HoldSecond(2.0, 3.0)]),
}
# Cases made as they are used (a rule that opens a file): not run by the hostile cases' test.
PASSING = {
    "log-requests": lambda: [LogRequests()],
}


class Proxy:
    def __init__(self, rules, client, server, extensions):
        self.rules, self.client, self.server = rules, client, server
        # name -> (major opcode, first event, first error): the server numbers its extensions
        # alike for every connection, so one that never asks is known by another's answer.
        self.extensions = extensions
        self.sent = {}  # sequence (16 bits) -> (major, minor), of the requests sent so far
        self.asked = {}  # sequence -> extension name, of the QueryExtension requests
        self.sequence = 0
        self.upstream, self.downstream = bytearray(), bytearray()
        self.fds = []
        self.setup_sent = self.setup_read = False
        self.delay = max((rule.delay for rule in rules), default=0.0)
        self.held = []  # (when it is due, what the server sent), oldest first
        self.hold_until = 0.0  # nothing reaches the client before then

    def due(self):
        """When the next of what is held is due; None when nothing is."""
        return self.held[0][0] if self.held else None

    def send_due(self):
        now = time.monotonic()
        while self.held and self.held[0][0] <= now:
            self.client.sendall(self.held.pop(0)[1])

    def major(self, extension):
        return None if extension not in self.extensions else self.extensions[extension][0]

    def names(self, request, extension, minor):
        major, request_minor = request
        if extension == "core":
            return major == minor
        return major == self.major(extension) and request_minor == minor

    def is_request(self, data, extension, minor):
        return self.names((data[0], data[1]), extension, minor)

    def is_generic_event(self, data, extension, evtype):
        return (data[0] & 0x7F == X_GENERIC_EVENT and data[1] == self.major(extension)
                and struct.unpack_from("<H", data, 8)[0] == evtype)

    def from_client(self, chunk):
        self.upstream += chunk
        out = bytearray()
        while True:
            setup = not self.setup_sent
            if setup:
                if len(self.upstream) < 12:
                    break
                name, data = struct.unpack_from("<HH", self.upstream, 6)
                size = 12 + pad4(name) + pad4(data)
            else:
                if len(self.upstream) < 4:
                    break
                size = struct.unpack_from("<H", self.upstream, 2)[0] * 4
                if size == 0:  # BIG-REQUESTS
                    if len(self.upstream) < 8:
                        break
                    size = struct.unpack_from("<I", self.upstream, 4)[0] * 4
            if len(self.upstream) < size:
                break
            unit = bytearray(self.upstream[:size])
            del self.upstream[:size]
            self.setup_sent = True
            out += unit if setup else self.request(unit)
        return bytes(out)

    def request(self, unit):
        self.sequence = (self.sequence + 1) & 0xFFFF
        self.sent[self.sequence] = (unit[0], unit[1])
        if unit[0] == X_QUERY_EXTENSION:
            length = struct.unpack_from("<H", unit, 4)[0]
            self.asked[self.sequence] = bytes(unit[8:8 + length]).decode("latin-1")
        for rule in self.rules:
            unit = rule.request(self, unit)
        return unit

    def from_server(self, chunk):
        self.downstream += chunk
        out = bytearray()
        while True:
            if not self.setup_read:
                if len(self.downstream) < 8:
                    break
                size = 8 + struct.unpack_from("<H", self.downstream, 6)[0] * 4
            else:
                if len(self.downstream) < 32:
                    break
                kind = self.downstream[0] & 0x7F
                size = 32
                if kind in (X_REPLY, X_GENERIC_EVENT):
                    size += struct.unpack_from("<I", self.downstream, 4)[0] * 4
            if len(self.downstream) < size:
                break
            unit = bytearray(self.downstream[:size])
            del self.downstream[:size]
            if not self.setup_read:
                self.setup_read = True
                out += unit
                continue
            # What a rule sends before it is errors, 32 bytes each.
            first = b"".join(rule.before(self, unit) for rule in self.rules)
            units = [first[at:at + 32] for at in range(0, len(first), 32)]
            unit = self.answer(unit)
            if unit is not None:
                units.append(unit)
            for passed in units:
                for rule in self.rules:
                    rule.sent(self, passed)
                out += passed
        return bytes(out)

    def answer(self, unit):
        kind = unit[0] & 0x7F
        sequence = struct.unpack_from("<H", unit, 2)[0]
        if kind == X_REPLY:
            name = self.asked.pop(sequence, None)
            if name is not None and unit[8]:
                self.extensions[name] = (unit[9], unit[10], unit[11])
            request = self.sent.get(sequence, (None, None))
            for rule in self.rules:
                unit = rule.reply(self, request, unit)
            return unit
        if kind == 0:
            request = self.sent.get(sequence, (None, None))
            for rule in self.rules:
                unit = rule.error(self, request, unit)
            return unit
        for rule in self.rules:
            if unit is not None:
                unit = rule.event(self, unit)
        return unit

    def pump(self, ready):
        """Passes on what `ready` says has come; False once either end has closed."""
        if self.client in ready:
            fds = array.array("i")
            data, ancillary, _, _ = self.client.recvmsg(1 << 16, socket.CMSG_SPACE(16 * fds.itemsize))
            for level, kind, payload in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    fds.frombytes(payload[:len(payload) - len(payload) % fds.itemsize])
            self.fds += list(fds)
            if not data:
                return False
            out = self.from_client(data)
            if out or self.fds:
                # The descriptors go with the request they came with, or before it.
                ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", self.fds))] if self.fds else []
                self.server.sendmsg([out], ancillary)
                for fd in self.fds:
                    os.close(fd)
                self.fds = []
        if self.server in ready:
            data = self.server.recv(1 << 16)
            if not data:
                return False
            out = self.from_server(data)
            now = time.monotonic()
            due = max(now + self.delay, self.hold_until)
            if self.held or due > now:
                self.held.append((due, out))
            else:
                self.client.sendall(out)
        return True


def main():
    if sys.argv[1:] == ["--list"]:
        for name, (expected, _) in CASES.items():
            print(name, expected)
        return
    case, real = sys.argv[1], sys.argv[2]
    rules = PASSING[case]() if case in PASSING else CASES[case][1]
    number, lock, path, listeners = claim()
    extensions, proxies, served = {}, [], False
    try:
        print(number, flush=True)
        while proxies or not served:
            ends = [end for proxy in proxies for end in (proxy.client, proxy.server)]
            dues = [proxy.due() for proxy in proxies if proxy.due() is not None]
            timeout = max(0.0, min(dues) - time.monotonic()) if dues else None
            ready, _, _ = select.select(listeners + ends, [], [], timeout)
            for listener in listeners:
                if listener in ready:
                    client, _ = listener.accept()
                    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    server.connect(f"\0/tmp/.X11-unix/X{real}")
                    proxies.append(Proxy(rules, client, server, extensions))
                    served = True
            for proxy in list(proxies):
                try:
                    proxy.send_due()
                    alive = proxy.pump(ready)
                except (ConnectionResetError, BrokenPipeError):  # the client ended by a signal
                    alive = False
                if not alive:
                    proxy.client.close()
                    proxy.server.close()
                    proxies.remove(proxy)
        print("extensions:", " ".join(sorted(extensions)), file=sys.stderr)
    finally:
        for listener in listeners:
            listener.close()
        os.unlink(path)
        os.unlink(lock)
    for rule in rules:
        print(f"{type(rule).__name__}: {rule.n}", file=sys.stderr)


if __name__ == "__main__":
    main()
