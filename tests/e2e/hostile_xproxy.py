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
    """Does nothing; a rule overrides what it alters. `n` counts what it matched so far."""

    def __init__(self):
        self.n = 0

    def request(self, proxy, data):
        return data

    def reply(self, proxy, request, data):
        return data

    def event(self, proxy, data):
        return data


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
def wild(seed):
    generator = random.Random(seed)
    return lambda n: generator.choice([0, 1, 2**63 - 1, 2**63, 2**64 - 1, generator.getrandbits(64)])


# name: (what barslide does there, the rules). "bars": the bars keep moving on the real
# server, no line, and SIGTERM ends it with status 0; "line": one line on stderr and status 1.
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
            unit = self.answer(unit)
            if unit is not None:
                out += unit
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
            self.client.sendall(self.from_server(data))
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
            ready, _, _ = select.select(listeners + ends, [], [])
            for listener in listeners:
                if listener in ready:
                    client, _ = listener.accept()
                    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    server.connect(f"\0/tmp/.X11-unix/X{real}")
                    proxies.append(Proxy(rules, client, server, extensions))
                    served = True
            for proxy in list(proxies):
                try:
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
