"""Frames a window puts on the screen, counted with the X Damage extension.

    watch = Frames(display, window)   # starts counting at once
    ...
    report = watch.stop()             # [(seconds since start, x, y, w, h), ...]

Each frame the toolkit draws reaches the X server as a few drawing requests;
every one is reported as a damaged rectangle. Rectangles that arrive within
FRAME_GAP of each other are one frame; its box is their bounding box. No
compositing manager runs under the benches' Xvfb, so what is drawn into the
window is what the user would see change.
"""
import ctypes
import ctypes.util
import select
import threading
import time

FRAME_GAP = 0.008
DAMAGE_REPORT_RAW_RECTANGLES = 0


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("area", XRectangle), ("geometry", XRectangle)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


def _libraries():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    damage = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    return x11, damage


class Frames:
    def __init__(self, display_name, window):
        self._x11, damage = _libraries()
        self._dpy = self._x11.XOpenDisplay(display_name.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {display_name}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self._dpy, ctypes.byref(event_base),
                                            ctypes.byref(error_base)):
            raise RuntimeError("the X server has no Damage extension")
        self._notify = event_base.value  # XDamageNotify is the extension's first event
        damage.XDamageCreate(self._dpy, window, DAMAGE_REPORT_RAW_RECTANGLES)
        self._x11.XSync(self._dpy, 0)
        self._rects = []
        self._start = time.monotonic()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        fd = self._x11.XConnectionNumber(self._dpy)
        event = XEvent()
        while not self._stop.is_set():
            while self._x11.XPending(self._dpy):
                self._x11.XNextEvent(self._dpy, ctypes.byref(event))
                if event.type == self._notify:
                    a = event.damage.area
                    self._rects.append((time.monotonic() - self._start, a.x, a.y, a.width, a.height))
            select.select([fd], [], [], 0.05)

    def stop(self):
        """The frames seen so far: (start, x, y, width, height), in order."""
        self._stop.set()
        self._thread.join()
        self._x11.XCloseDisplay(self._dpy)
        return frames_of(self._rects)


def frames_of(rects):
    frames = []
    for t, x, y, w, h in rects:
        if frames and t - frames[-1][5] <= FRAME_GAP:
            f = frames[-1]
            x0, y0 = min(f[1], x), min(f[2], y)
            x1, y1 = max(f[1] + f[3], x + w), max(f[2] + f[4], y + h)
            frames[-1] = [f[0], x0, y0, x1 - x0, y1 - y0, t]
        else:
            frames.append([t, x, y, w, h, t])
    return [tuple(f[:5]) for f in frames]


def summary(frames):
    """Frames and the megapixels their boxes cover."""
    return len(frames), sum(w * h for _, _, _, w, h in frames) / 1e6
