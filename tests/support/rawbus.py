"""A client of a D-Bus bus that writes and reads the wire itself, as a hostile
or careless client may: messages are made once and sent as fast as the socket
takes them, serials are its own, and replies are read only when asked for."""
import os
import socket
import struct

from gi.repository import Gio, GLib


def session_accessibility_address():
    """The accessibility bus of the session bus this process is on."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    return session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                             None, None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]


def message(destination, path, interface, member, signature="", arguments=(), no_reply=False):
    """One method call on the wire, serial 1: `serial` gives it another."""
    call = Gio.DBusMessage.new_method_call(destination, path, interface or None, member)
    if signature:
        call.set_body(GLib.Variant(f"({signature})", tuple(arguments)))
    if no_reply:
        call.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
    call.set_serial(1)
    return bytearray(call.to_blob(Gio.DBusCapabilityFlags.NONE))


PACKED = dict(y="B", b="I", n="h", q="H", i="i", u="I", x="q", t="Q", d="d", h="I")
ALIGNMENT = dict(y=1, g=1, v=1, n=2, q=2, b=4, i=4, u=4, h=4, s=4, o=4, a=4)  # the rest 8


def complete_types(signature):
    """The complete types a signature lists, in order."""
    found, depth, start = [], 0, 0
    for at, code in enumerate(signature):
        depth += (code in "({") - (code in ")}")
        if depth == 0 and code != "a":
            found.append(signature[start:at + 1])
            start = at + 1
    return found


def marshal(signature, values, big=False):
    """A body of that signature, checked for nothing, so it may hold what no
    bus takes. A string or an array may be given as (item, count), `ay` as
    bytes, a variant as (signature, value), a dictionary as a list of pairs."""
    out, order = bytearray(), ">" if big else "<"

    def write(kind, value):
        out.extend(bytes(-len(out) % ALIGNMENT.get(kind[0], 8)))
        if kind in PACKED:
            out.extend(struct.pack(order + PACKED[kind], value))
        elif kind in "sog":
            text = value[0] * value[1] if isinstance(value, tuple) else value
            data = text.encode() if isinstance(text, str) else text
            out.extend(bytes([len(data)]) if kind == "g" else struct.pack(order + "I", len(data)))
            out.extend(data + b"\0")
        elif kind == "v":
            write("g", value[0])
            write(value[0], value[1])
        elif kind[0] == "a":
            at = len(out)
            out.extend(bytes(4 + -(len(out) + 4) % ALIGNMENT.get(kind[1], 8)))
            start = len(out)
            items = [value[0]] * value[1] if isinstance(value, tuple) else value
            if isinstance(items, bytes):
                out.extend(items)
            else:
                for item in items:
                    write(kind[1:], item)
            struct.pack_into(order + "I", out, at, len(out) - start)
        else:
            for part, item in zip(complete_types(kind[1:-1]), value):
                write(part, item)

    for kind, value in zip(complete_types(signature), values):
        write(kind, value)
    return bytes(out)


def raw_message(destination, path, interface, member, signature="", arguments=(), flags=0,
                kind=1, declared=None, big=False):
    """A message written byte by byte, as `message` would not: any path, name
    or flags, a header that may claim another signature (`declared`) than the
    body's, either byte order; None leaves a header field out. Serial 1."""
    body = marshal(signature, arguments, big)
    declared = signature if declared is None else declared
    fields = [(code, (type_, value)) for code, type_, value in (
        (1, "o", path), (2, "s", interface), (3, "s", member), (6, "s", destination),
        (8, "g", declared or None)) if value is not None]
    head = marshal("yyyyuua(yv)", (ord("B" if big else "l"), kind, flags, 1, len(body), 1, fields),
                   big)
    return bytearray(head + bytes(-len(head) % 8) + body)


def serial(blob, number):
    """The message with another serial, written where the header keeps it."""
    blob[8:12] = struct.pack("<I" if blob[0] == ord("l") else ">I", number)
    return blob


class RawBus:
    def __init__(self, address):
        path = dict(part.split("=", 1) for part in address.split(":", 1)[1].split(","))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if "abstract" in path:
            self.socket.connect("\0" + path["abstract"])
        else:
            self.socket.connect(path["path"])
        self.socket.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() +
                            b"\r\nBEGIN\r\n")
        self.buffer, self.closed = b"", False
        while b"\r\n" not in self.buffer:
            self.buffer += self.socket.recv(4096)
        self.buffer = self.buffer.split(b"\r\n", 1)[1]
        self.next_serial = 1
        hello = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "Hello")
        self.name = hello.get_body().unpack()[0]

    def send(self, blob):
        """Sends a message made by `message`, with this connection's next serial."""
        self.next_serial += 1
        self.socket.sendall(serial(blob, self.next_serial))
        return self.next_serial

    def read(self, timeout=None):
        """The next message that arrives, or None after `timeout` seconds."""
        self.socket.settimeout(timeout)
        try:
            while True:
                if len(self.buffer) >= 16:
                    needed = Gio.DBusMessage.bytes_needed(self.buffer[:16])
                    if len(self.buffer) >= needed:
                        blob, self.buffer = self.buffer[:needed], self.buffer[needed:]
                        return Gio.DBusMessage.new_from_blob(blob, Gio.DBusCapabilityFlags.NONE)
                data = self.socket.recv(1 << 20)
                if not data:
                    self.closed = True
                    return None
                self.buffer += data
        except (socket.timeout, BlockingIOError):
            return None
        except ConnectionError:
            self.closed = True
            return None
        finally:
            self.socket.settimeout(None)

    def reply_to(self, number, timeout=None):
        """The reply to the call of that serial, skipping what comes before it."""
        while (answer := self.read(timeout)) is not None:
            if answer.get_reply_serial() == number:
                return answer
        return None

    def call(self, *what, timeout=None, **options):
        return self.reply_to(self.send(message(*what, **options)), timeout)

    def close(self):
        self.socket.close()
