"""Shared set-up of the end-to-end checks: a private desktop (fresh home and
data folders, an Xvfb of its own, a session bus of its own), the program
started through WebKitWebDriver, and the checks' small helpers.

Plain functions, so that a script outside tests/ can use them too:

    sys.path.insert(0, "<source>/tests")
    import e2e_support as e2e

    desktop = e2e.start_desktop("tamolu-pages-")
    driver = e2e.start_session(desktop, "build/tamolu")   # --automation
    try:
        ...driver.execute("return document.title")...
    finally:
        e2e.stop_desktop(desktop)

start_desktop puts DISPLAY, DBUS_SESSION_BUS_ADDRESS and the XDG folders
into os.environ as well, so that bus clients made in this process (Gio)
and every process started later use the private desktop. Every wait here
is for a state (a display number written, a bus address printed, a driver
that answers), never for a fixed time.
"""
import base64
import json
import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib

IDENTIFIER = "net.quorvenix.Tamolu"
# How long a session request may take, a browser start under load included.
SESSION_TIMEOUT = 120
failures = []


def check(condition, what):
    """Prints the outcome of one check and records a failure."""
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


SKIP_MISSING_TOOLS = "TAMOLU_TESTS_SKIP_MISSING_TOOLS"


def need(missing):
    """Ends the check when `missing` names what it lacks (a tool, root's
    rights): with a failure, since CI installs every tool with
    scripts/install-deps.sh and must never pass with less tested; with
    CTest's skip status (77) only where the environment says
    TAMOLU_TESTS_SKIP_MISSING_TOOLS=1."""
    if not missing:
        return
    if os.environ.get(SKIP_MISSING_TOOLS) == "1":
        print(f"SKIPPED: {missing}", flush=True)
        sys.exit(77)
    print(f"FAIL {missing} (scripts/install-deps.sh installs what the tests need; "
          f"{SKIP_MISSING_TOOLS}=1 skips instead)", flush=True)
    sys.exit(1)


def need_tools(tools):
    """need() for the programs `tools` on the PATH."""
    absent = [tool for tool in tools if not shutil.which(tool)]
    need(", ".join(absent) + (" is" if len(absent) == 1 else " are") + " missing" if absent else None)


def wait_for(predicate, timeout, step=0.2):
    """The first true value of predicate() within timeout seconds, else its
    last value."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def _ephemeral_low():
    """The lowest port the kernel hands out for a bind to port 0."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def free_port():
    """A port nobody listens on, taken from below the range the kernel
    hands out for a bind to port 0. WebKitWebDriver picks its browser's
    inspector port in that range by binding and releasing it, and the
    browser binds it only once it has started; a port of ours picked the
    same way could be the same one."""
    low = _ephemeral_low()
    first = max(1024, low - 12000)
    for _ in range(200):
        port = random.randrange(first, low)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# --- the private desktop -------------------------------------------------------

class Desktop:
    """What start_desktop made: the root folder, the environment, and the
    processes to stop."""

    def __init__(self, root, env):
        self.root = root
        self.env = env
        self.xvfb = None
        self.bus = None
        self.drivers = []
        self.log = open(os.path.join(root, "driver.log"), "w")


def _read_line_from(fd):
    with os.fdopen(fd) as r:
        return r.readline().strip()


def start_desktop(prefix, screen="1920x1080x24"):
    """Fresh HOME and XDG folders under a new temporary root, an Xvfb on a
    free display and a session bus of its own. Raises RuntimeError when
    either does not start."""
    root = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ)
    for key, sub in [("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")]:
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], mode=0o700)
    env.pop("WAYLAND_DISPLAY", None)
    env["GDK_BACKEND"] = "x11"
    env["NO_AT_BRIDGE"] = "1"
    desktop = Desktop(root, env)

    # Xvfb writes its display number once it accepts clients. -noreset: by
    # default the server resets each time its last client leaves, and closes
    # a client that connects during the reset; a check that starts the
    # program just as the previous one ends would then see "cannot open the
    # display".
    read_fd, write_fd = os.pipe()
    desktop.xvfb = subprocess.Popen(
        ["Xvfb", "-noreset", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = _read_line_from(read_fd)
    if not display:
        stop_desktop(desktop)
        raise RuntimeError("Xvfb did not start")
    env["DISPLAY"] = ":" + display

    # The bus prints its address once it listens.
    read_fd, write_fd = os.pipe()
    desktop.bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
        pass_fds=(write_fd,), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    address = _read_line_from(read_fd)
    if not address:
        stop_desktop(desktop)
        raise RuntimeError("the session bus did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    os.environ.update(env)
    return desktop


def desktop_entry(path):
    """The groups of a desktop entry file as {group: {key: value}}."""
    groups, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                group = groups.setdefault(line[1:-1], {})
            elif "=" in line and group is not None:
                key, value = line.split("=", 1)
                group[key.strip()] = value.strip()
    return groups


def data_path(desktop, name):
    """A file in the program's data folder of this desktop."""
    return os.path.join(desktop.env["XDG_DATA_HOME"], IDENTIFIER, name)


# --- the program's processes -------------------------------------------------

def root_property(name):
    """The value of a property of the X root window, or None when unset."""
    out = subprocess.run(["xprop", "-root", name], capture_output=True, text=True).stdout
    return out.split("=", 1)[1].strip() if "=" in out else None


def start_window_manager(desktop, top_margin=0):
    """openbox on the desktop, keeping `top_margin` px free at the top of the
    screen (as a panel does); returns it once it manages the screen."""
    rc = os.path.join(desktop.root, "openbox-rc.xml")
    with open(rc, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                f'  <margins><top>{top_margin}</top><bottom>0</bottom><left>0</left><right>0</right></margins>\n'
                '</openbox_config>\n')
    log = open(os.path.join(desktop.root, "openbox.log"), "w")
    wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=desktop.env,
                          stdout=log, stderr=subprocess.STDOUT)
    # It manages the screen once it has named itself on the root window and
    # published the work area.
    wait_for(lambda: root_property("_NET_SUPPORTING_WM_CHECK") and root_property("_NET_WORKAREA"), 30)
    return wm


def _live_task(pid):
    """A thread of `pid` that still runs, or None. The main thread of a
    process that is ending reads as a zombie while its other threads still
    run and still hold the process's descriptors (the instance socket among
    them): the process has ended only when its last thread has."""
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return None
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                if f.read().rsplit(") ", 1)[1][0] not in "ZX":
                    return tid
        except (OSError, IndexError):
            continue
    return None


def _exe(task):
    try:
        return os.path.realpath(os.readlink(f"{task}/exe"))
    except OSError:
        return None


def _environ_has(task, text):
    try:
        with open(f"{task}/environ", "rb") as f:
            return text.encode() in f.read()
    except OSError:
        return False


def program_pids(desktop, binary):
    """The live processes of `binary` that run in this desktop."""
    wanted = os.path.realpath(binary)
    found = []
    for p in os.listdir("/proc"):
        tid = _live_task(p) if p.isdigit() else None
        task = f"/proc/{p}/task/{tid}"
        if tid and _exe(task) == wanted and _environ_has(task, desktop.root):
            found.append(int(p))
    return found


def alive(pid):
    """True while a thread of `pid` runs."""
    return _live_task(pid) is not None


def end_processes(pids, sig, timeout):
    """Sends `sig` to each of `pids` and waits until every one has ended.
    The processes are named beforehand: an ending process no longer shows
    its path, so program_pids stops finding it before its last thread is
    gone. True when all have ended."""
    for pid in pids:
        try:
            os.kill(pid, sig)
        except OSError:
            pass
    return wait_for(lambda: not any(alive(p) for p in pids), timeout)


def children(pid):
    """The live children of `pid`."""
    found = set()
    for p in os.listdir("/proc"):
        if p.isdigit() and _live_task(p):
            try:
                with open(f"/proc/{p}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            if parent == pid:
                found.add(int(p))
    return found


# --- WebKitWebDriver ---------------------------------------------------------

class Driver:
    """One WebKitWebDriver process and at most one session on it."""

    def __init__(self, process, port):
        self.process = process
        self.base = f"http://127.0.0.1:{port}"
        self.session = None
        self.answer = None  # the answer to the session request

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            return json.loads(e.read() or b"null")
        except (urllib.error.URLError, ConnectionError, TimeoutError):
            # A request that gets no answer in time is a failed check,
            # reported with the driver's log, not a traceback without it.
            return None

    def start(self, binary):
        """Starts `binary --automation` as the session's browser; True once
        the session is up."""
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": binary, "args": ["--automation"]}}}}
        self.answer = self.request("POST", "/session", caps, timeout=SESSION_TIMEOUT)
        self.session = ((self.answer or {}).get("value") or {}).get("sessionId")
        return self.session is not None

    def execute(self, script, args=None, asynchronous=False):
        kind = "async" if asynchronous else "sync"
        answer = self.request("POST", f"/session/{self.session}/execute/{kind}",
                              {"script": script, "args": args or []})
        return (answer or {}).get("value")

    def invoke(self, command, args=None):
        """window.__TAMOLU__.invoke in the page: ["ok", value] or ["err", text]
        (a refusal with a kind comes as a String object of its text)."""
        return self.execute(
            "const done = arguments[arguments.length - 1];"
            "window.__TAMOLU__.invoke(arguments[0], arguments[1]).then("
            "  (v) => done(['ok', v]),"
            "  (e) => done(['err', typeof e === 'string' || e instanceof String ? String(e) : 'not a string: ' + e]));",
            [command, args if args is not None else {}], asynchronous=True)

    def ready(self, timeout=30):
        """Waits until the page has loaded with the bridge in place."""
        return wait_for(lambda: self.execute(
            "return document.readyState === 'complete' && typeof window.__TAMOLU__ === 'object'"),
            timeout)

    def press(self, text):
        """Types `text` on the keyboard, key by key, into whatever has the
        focus ("\ue007" is Enter, "\ue00c" Escape); returns once the page has
        handled the keys."""
        keys = []
        for key in text:
            keys += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        return self.request("POST", f"/session/{self.session}/actions",
                            {"actions": [{"type": "key", "id": "keyboard", "actions": keys}]})

    def screenshot(self):
        """The page as WebKit draws it: a Picture, or None."""
        answer = self.request("GET", f"/session/{self.session}/screenshot")
        value = (answer or {}).get("value")
        return Picture(base64.b64decode(value)) if isinstance(value, str) else None

    def stop_session(self):
        if self.session:
            self.request("DELETE", f"/session/{self.session}", timeout=10)
        self.session = None


def start_driver(desktop):
    """A WebKitWebDriver on a free port, once it answers its status."""
    port = free_port()
    process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=desktop.env,
                               stdout=desktop.log, stderr=subprocess.STDOUT)
    driver = Driver(process, port)
    desktop.drivers.append(driver)
    wait_for(lambda: process.poll() is not None or driver.request("GET", "/status", timeout=2), 30)
    return driver


# What the browser says when its inspector port was taken before it could
# listen on it.
INSPECTOR_REFUSED = "Failed to start remote inspector server"


def _log_since(desktop, offset):
    desktop.log.flush()
    with open(desktop.log.name, "rb") as f:
        f.seek(offset)
        return f.read().decode(errors="replace")


def start_session(desktop, binary, attempts=3):
    """A driver with a session on `binary --automation`; driver.session is
    None (and driver.answer says why) when the session did not start.

    WebKitWebDriver picks the port of its browser's inspector by binding
    and releasing it, and the browser binds it only once it has started: any
    process on the machine can take the port in between. The browser then
    runs without an inspector and the driver waits on it for ever, so a
    browser that says so is ended and the session is asked for again."""
    for _ in range(attempts):
        driver = start_driver(desktop)
        desktop.log.flush()
        offset = os.path.getsize(desktop.log.name)
        asking = threading.Thread(target=driver.start, args=(binary,), daemon=True)
        asking.start()
        wait_for(lambda: not asking.is_alive() or INSPECTOR_REFUSED in _log_since(desktop, offset),
                 SESSION_TIMEOUT + 10, step=0.1)
        if not asking.is_alive():
            return driver
        # The browser is the driver's child; it holds the instance socket,
        # so the next start would only hand over to it.
        end_processes(children(driver.process.pid), signal.SIGKILL, 15)
        stop_driver(driver)
        asking.join()
    return driver


def stop_driver(driver):
    try:
        driver.stop_session()
    except Exception:
        pass
    if driver.process.poll() is None:
        driver.process.terminate()
        try:
            driver.process.wait(10)
        except subprocess.TimeoutExpired:
            driver.process.kill()
            driver.process.wait()


def driver_log_tail(desktop, size=4000):
    desktop.log.flush()
    with open(desktop.log.name, errors="replace") as f:
        return f.read()[-size:]


# --- pictures ------------------------------------------------------------------

class Picture:
    """A PNG (8-bit RGB or RGBA, as WebDriver's screenshots are) read into
    rows of pixels, for checks of what the window shows."""

    def __init__(self, data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG")
        pos, packed = 8, b""
        while pos < len(data):
            size, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + size]
            pos += 12 + size
            if kind == b"IHDR":
                self.width, self.height, depth, colour = struct.unpack(">IIBB", body[:10])
                if depth != 8 or colour not in (2, 6) or body[12] != 0:
                    raise ValueError("not an 8-bit RGB(A) PNG without interlace")
                self.bpp = 3 if colour == 2 else 4
            elif kind == b"IDAT":
                packed += body
        raw, stride = zlib.decompress(packed), self.width * self.bpp
        self.rows, prev, at = [], bytearray(stride), 0
        for _ in range(self.height):
            kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
            at += 1 + stride
            for x in range(stride):
                a = line[x - self.bpp] if x >= self.bpp else 0
                b = prev[x]
                c = prev[x - self.bpp] if x >= self.bpp else 0
                if kind == 1:
                    line[x] = (line[x] + a) & 255
                elif kind == 2:
                    line[x] = (line[x] + b) & 255
                elif kind == 3:
                    line[x] = (line[x] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            self.rows.append(bytes(line))
            prev = line

    def pixel(self, x, y):
        at = x * self.bpp
        return tuple(self.rows[y][at:at + 3])

    def ink(self, box, inset=3):
        """How much is drawn in `box` (x, y, width, height) against the
        colour at its inner corner: the sum of each pixel's distance from it,
        in units of the farthest pixel's distance, so a glyph's weight can be
        compared between two colour pairs."""
        x0, y0 = int(box[0]) + inset, int(box[1]) + inset
        x1, y1 = int(box[0] + box[2]) - inset, int(box[1] + box[3]) - inset
        ground = sum(self.pixel(x0, y0))
        distances = [abs(sum(self.pixel(x, y)) - ground) for x in range(x0, x1) for y in range(y0, y1)]
        return sum(distances) / (max(distances) or 1)


# --- services on the session bus ---------------------------------------------

def serve_on_bus(name, path, interface_xml, on_call, on_get=None):
    """Owns `name` on the session bus and answers the interface's calls
    (on_call(conn, sender, path, iface, method, params, invocation)) in a
    GLib main loop of its own thread. Returns (connection, loop) once the
    name is owned."""
    import gi
    gi.require_version("Gio", "2.0")
    gi.require_version("GLib", "2.0")
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(interface_xml).interfaces[0]
    bus.register_object(path, info, on_call, on_get, None)
    owned = threading.Event()
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: owned.set(), None)
    loop = GLib.MainLoop()
    threading.Thread(target=loop.run, daemon=True).start()
    if not owned.wait(30):
        raise RuntimeError(f"could not own {name} on the session bus")
    return bus, loop


# --- the end -----------------------------------------------------------------

def stop_desktop(desktop, binary=None, keep_root=False):
    """Stops the drivers, every process of `binary` in this desktop, the bus
    and the X server; removes the root folder unless keep_root."""
    for driver in desktop.drivers:
        stop_driver(driver)
    if binary:
        end_processes(program_pids(desktop, binary), signal.SIGKILL, 10)
    for process in (desktop.bus, desktop.xvfb):
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    desktop.log.close()
    if not keep_root:
        shutil.rmtree(desktop.root, ignore_errors=True)
