"""A window's repaints as the X server sees them (DAMAGE), with the server's
times, read with no help from the program; and the beat of a 500 ms
animation that those times show."""
import collections
import ctypes

X11 = ctypes.CDLL("libX11.so.6")
DAMAGE = ctypes.CDLL("libXdamage.so.1")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XPending.argtypes = [ctypes.c_void_p]
X11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XCloseDisplay.argtypes = [ctypes.c_void_p]
DAMAGE.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
DAMAGE.XDamageCreate.restype = ctypes.c_ulong
DAMAGE.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
DAMAGE.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]


class DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong)]


class Repaints:
    def __init__(self, window):
        self.display = X11.XOpenDisplay(None)
        base, error = ctypes.c_int(), ctypes.c_int()
        DAMAGE.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(error))
        self.notify = base.value  # XDamageNotify is the extension's first event
        self.damage = DAMAGE.XDamageCreate(self.display, window, 3)  # a report when non-empty
        X11.XFlush(self.display)
        self.times = []  # the server's milliseconds

    def read(self):
        """Takes in what the server has said so far."""
        event = (ctypes.c_char * 192)()
        while X11.XPending(self.display):
            X11.XNextEvent(self.display, event)
            notify = DamageNotify.from_buffer(event)
            if notify.type != self.notify:
                continue
            DAMAGE.XDamageSubtract(self.display, self.damage, 0, 0)
            # One repaint may reach the server in more than one piece.
            if not self.times or notify.timestamp - self.times[-1] > 50:
                self.times.append(notify.timestamp)

    def close(self):
        X11.XCloseDisplay(self.display)


def beat_of_eight(times, start):
    """Where a 500 ms beat stands in a run of repaints, on the grid that starts
    at `start` (the server's ms): the beat of each eight on which the cycle's
    first step does not repaint, found missing in every cycle of the run; None
    when the run is shorter than two cycles or no beat is missing so. A late
    repaint misses its beat once; a tick lost moves the beat for good."""
    held = {round((t - start) / 500) for t in times}
    cycles = (max(held) - min(held)) // 8 if held else 0
    missing = collections.Counter(b % 8 for b in range(min(held, default=0), max(held, default=0))
                                  if b not in held)
    steady = [beat for beat, count in missing.items() if count >= cycles]
    return steady[0] if cycles >= 2 and len(steady) == 1 else None
