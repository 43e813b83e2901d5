#!/usr/bin/env python3
"""End-to-end check of the real program window.

Runs build/tamolu under its own Xvfb inside the session bus of the
dbus-run-session that CTest starts this script in, drives the page through
WebKitWebDriver, and plays the tray's host with a small StatusNotifier
watcher on that bus so the tray menu can be clicked as a desktop would.

    shell_e2e.py TAMOLU SHELL_X11_TOOL [--router]

--router: the real command router is built in, so select_categories answers
the seeded catalogue; without it the program answers "not found".
--sensors: the idle watcher is built in and sends "idleDetected" every 5 s.
"""
import json
import os
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

TAMOLU, X11_TOOL = sys.argv[1], sys.argv[2]
HAVE_ROUTER = "--router" in sys.argv[3:]
HAVE_SENSORS = "--sensors" in sys.argv[3:]
IDENTIFIER = "net.quorvenix.Tamolu"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(predicate, timeout, step=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# --- the tray's host ---------------------------------------------------------

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>
"""


class TrayHost:
    """A StatusNotifier watcher and host: records the items that register and
    clicks their menu items through the dbusmenu interface."""

    def __init__(self):
        self.items = []
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.bus.register_object("/StatusNotifierWatcher", info, self._call, self._get, None)
        self.owned = threading.Event()
        Gio.bus_own_name_on_connection(self.bus, "org.kde.StatusNotifierWatcher",
                                       Gio.BusNameOwnerFlags.NONE,
                                       lambda *a: self.owned.set(), None)
        self.loop = GLib.MainLoop()
        threading.Thread(target=self.loop.run, daemon=True).start()
        self.owned.wait(10)

    def _call(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            name = params.unpack()[0]
            if name.startswith("/"):
                self.items.append((sender, name))
            else:
                self.items.append((name, "/StatusNotifierItem"))
        invocation.return_value(None)

    def _get(self, conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [s + p for s, p in self.items])
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def _dbus(self, service, path, iface, method, args, reply_type):
        return self.bus.call_sync(service, path, iface, method, args,
                                  GLib.VariantType(reply_type) if reply_type else None,
                                  Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def menu_of(self, item):
        service, path = item
        menu = self._dbus(service, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")[0]
        return service, menu

    def menu_labels(self, item):
        service, menu = self.menu_of(item)
        _, layout = self._dbus(service, menu, "com.canonical.dbusmenu", "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        labels = {}
        for child in layout[2]:
            child_id, props, _ = child
            labels[props.get("label", "")] = child_id
        return labels

    def click(self, item, label):
        service, menu = self.menu_of(item)
        child_id = self.menu_labels(item)[label]
        try:
            self._dbus(service, menu, "com.canonical.dbusmenu", "Event",
                       GLib.Variant("(isvu)", (child_id, "clicked", GLib.Variant("s", ""), 0)), None)
        except GLib.Error as e:
            # "Quit" ends the program before it has answered the click.
            if "NoReply" not in str(e):
                raise

    def item_of(self, pid):
        """The registered item whose bus name belongs to process `pid`."""
        for item in self.items:
            try:
                owner_pid = self._dbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                       GLib.Variant("(s)", (item[0],)), "(u)")[0]
            except GLib.Error:
                continue
            if owner_pid == pid:
                return item
        return None


# --- WebDriver ---------------------------------------------------------------

class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            return json.loads(e.read() or b"null")
        except (urllib.error.URLError, ConnectionError):
            return None

    def start(self):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": TAMOLU, "args": ["--automation"]}}}}
        answer = self.request("POST", "/session", caps, timeout=120)
        self.session = (answer or {}).get("value", {}).get("sessionId")
        return answer

    def execute(self, script, args=None, asynchronous=False):
        kind = "async" if asynchronous else "sync"
        answer = self.request("POST", f"/session/{self.session}/execute/{kind}",
                              {"script": script, "args": args or []})
        return answer["value"]

    def invoke(self, command, args=None):
        """Runs window.__TAMOLU__.invoke in the page: ["ok", value] or ["err", text]."""
        return self.execute(
            "const done = arguments[arguments.length - 1];"
            "window.__TAMOLU__.invoke(arguments[0], arguments[1]).then("
            "  (v) => done(['ok', v]), (e) => done(['err', typeof e === 'string' ? e : 'not a string: ' + e]));",
            [command, args if args is not None else {}], asynchronous=True)

    def stop(self):
        if self.session:
            self.request("DELETE", f"/session/{self.session}", timeout=10)


# --- the run -----------------------------------------------------------------

def main():
    root = tempfile.mkdtemp(prefix="tamolu-e2e-")
    env = dict(os.environ)
    for key, sub in [("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")]:
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], mode=0o700)
    env.pop("WAYLAND_DISPLAY", None)
    env["GDK_BACKEND"] = "x11"
    env["NO_AT_BRIDGE"] = "1"

    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as r:
        display = r.readline().strip()
    env["DISPLAY"] = ":" + display
    os.environ.update(env)

    host = TrayHost()
    port = free_port()
    driver_log = open(os.path.join(root, "driver.log"), "w")
    webdriver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                 stdout=driver_log, stderr=subprocess.STDOUT)
    driver = Driver(port)
    direct = None
    try:
        wait_for(lambda: driver.request("GET", "/status", timeout=2) if webdriver.poll() is None
                 else True, 10)
        started = driver.start()
        check(driver.session is not None, f"WebDriver session starts ({started})")
        if not driver.session:
            return

        # The window opens on the embedded page, with the bridge in place.
        state = wait_for(lambda: (lambda v: v if v and v[0] == "complete" else None)(
            driver.execute("return [document.readyState, location.href, typeof window.__TAMOLU__]")), 20)
        check(state == ["complete", "tamolu://localhost/", "object"],
              f"the window shows tamolu://localhost/ with the bridge ({state})")
        check(wait_for(lambda: subprocess.run([X11_TOOL, "state"], capture_output=True, text=True)
                       .stdout.strip() == "viewable", 10), "the main window is mapped")

        # A fresh data folder: the program has created and migrated its database.
        db_path = os.path.join(env["XDG_DATA_HOME"], IDENTIFIER, ".sqlite3")
        check(os.path.exists(db_path), "the database file is created in the data folder")
        with sqlite3.connect(db_path) as db:
            version = db.execute("PRAGMA user_version").fetchone()[0]
            seeded = db.execute("SELECT id, name FROM categories WHERE id NOT IN (0, 1) ORDER BY id").fetchall()
        check(version == 21, f"the database is at user version 21 ({version})")
        check(len(seeded) > 0, f"the catalogue is seeded ({len(seeded)} categories)")

        # A program command round-trips through the router.
        answer = driver.invoke("select_categories", {})
        if HAVE_ROUTER:
            expected = ["ok", [{"id": i, "name": n} for i, n in seeded]]
            check(answer == expected, f"select_categories answers the seeded catalogue ({answer!r:.200})")
            # The page sees the keys in the order the program wrote them.
            text = driver.execute("const done = arguments[arguments.length - 1];"
                                  "window.__TAMOLU__.invoke('select_categories', {})"
                                  ".then((v) => done(JSON.stringify(v[0])), (e) => done(String(e)));",
                                  asynchronous=True)
            check(text == json.dumps({"id": seeded[0][0], "name": seeded[0][1]}, separators=(",", ":")),
                  f"answers keep their key order ({text})")
        else:
            check(answer == ["err", "Command select_categories not found"],
                  f"select_categories answers the router's not-found text ({answer})")
        answer = driver.invoke("no_such_command", {})
        check(answer == ["err", "Command no_such_command not found"], f"an unknown command is refused ({answer})")

        # Nesting is bounded before a call is read: at the bound (the call and
        # its args are two levels) the call goes through; past it, and 100,000
        # levels deep, it is answered with an error and the program goes on.
        for depth in [62, 63, 100000]:
            text = '{"cmd":"select_categories","args":{"x":' + "[" * depth + "]" * depth + "}}"
            answer = driver.execute("const done = arguments[arguments.length - 1];"
                                    "window.webkit.messageHandlers.tamolu.postMessage(arguments[0])"
                                    ".then((t) => done(JSON.parse(t)), (e) => done({js: String(e)}));",
                                    [text], asynchronous=True)
            if depth == 62:
                check(isinstance(answer, dict) and ("ok" in answer if HAVE_ROUTER else "err" in answer),
                      f"a call nested to the bound is answered as usual ({str(answer)[:120]})")
            else:
                check(answer == {"err": "the JSON text nests deeper than 64 levels"},
                      f"a call nested {depth} levels deep is refused ({str(answer)[:120]})")

        # Plugin commands: the access list decides.
        for key in ["plugin:window|show", "plugin:window|set_focus", "plugin:store|has",
                    "plugin:http|fetch", "plugin:Window|hide"]:
            answer = driver.invoke(key, {})
            check(answer == ["err", f"Command {key} not allowed by ACL"], f"{key} is refused ({answer})")
        check(driver.invoke("plugin:app|version") == ["ok", "0.17.26"], "plugin:app|version answers 0.17.26")
        check(driver.invoke("plugin:os|platform") == ["ok", "linux"], "plugin:os|platform answers linux")
        check(driver.invoke("plugin:window|is_visible") == ["ok", True], "plugin:window|is_visible answers true")

        # Scripts run only when the policy lists them; the page cannot leave
        # its origin.
        ran = driver.execute("const s = document.createElement('script');"
                             "s.textContent = 'window.__inlineRan = true';"
                             "document.head.appendChild(s); return window.__inlineRan === true;")
        check(ran is False, "an inline script that is not listed does not run")
        if driver.execute("return !!document.getElementById('answer')"):
            shown = wait_for(lambda: driver.execute(
                "return document.getElementById('answer').dataset.state || null"), 10)
            check(shown is not None, f"the page's own module script ran ({shown})")
        driver.execute("window.location.href = 'https://example.invalid/elsewhere';")
        time.sleep(1.5)
        check(driver.execute("return location.href") == "tamolu://localhost/",
              "navigation away from the program's origin is refused")

        # The tray's "Open Dashboard" sends "updateData" (an event from
        # native code) and shows the window.
        driver.execute("window.__events = [];"
                       "const done = arguments[arguments.length - 1];"
                       "window.__TAMOLU__.listen('updateData', (e) => window.__events.push(e)).then(() => done(true));",
                       asynchronous=True)
        pid = wait_for(lambda: next((int(p) for p in os.listdir("/proc") if p.isdigit() and
                                     _exe(p) == os.path.realpath(TAMOLU) and _env_has(p, root)),
                                    None), 5)
        item = wait_for(lambda: host.item_of(pid), 15)
        check(item is not None, "the tray icon registers with the StatusNotifier host")
        if item:
            labels = host.menu_labels(item)
            check(list(labels)[:1] == ["Open Dashboard"] and "Quit" in labels,
                  f"the tray menu holds Open Dashboard and Quit ({list(labels)})")
            _close_window()
            host.click(item, "Open Dashboard")
            events = wait_for(lambda: driver.execute("return window.__events"), 10)
            check(events and events[0]["event"] == "updateData" and events[0]["payload"] is None,
                  f"the listener receives updateData with a null payload ({events})")
            check(wait_for(lambda: _state() == "viewable", 10), "Open Dashboard shows the hidden window")

        # Re-matching runs on a worker thread and tells the page when done.
        if HAVE_ROUTER:
            driver.execute("window.__data = [];"
                           "const done = arguments[arguments.length - 1];"
                           "window.__TAMOLU__.listen('newWindowData', (e) => window.__data.push(e.payload))"
                           ".then(() => done(true));", asynchronous=True)
            answer = driver.invoke("match_past_triggers", {})
            if answer == ["err", "command match_past_triggers is not available yet"]:
                print("skip newWindowData from re-matching: the command is not built yet")
            else:
                check(answer == ["ok", None], f"match_past_triggers answers null ({answer})")
                data = wait_for(lambda: driver.execute("return window.__data"), 10)
                check(data == [None], f"newWindowData from the worker thread reaches the listener ({data})")

        # The idle watcher emits from a thread of its own.
        if HAVE_SENSORS:
            driver.execute("window.__idle = [];"
                           "const done = arguments[arguments.length - 1];"
                           "window.__TAMOLU__.listen('idleDetected', (e) => window.__idle.push(e.payload))"
                           ".then(() => done(true));", asynchronous=True)
            # It reports "active" only while the last input is fresh, so
            # the pointer keeps moving meanwhile.
            def moved_and_seen():
                subprocess.run(["xdotool", "mousemove_relative", "--", "1", "1"], check=False)
                return driver.execute("return window.__idle")
            idle = wait_for(moved_and_seen, 15, step=0.5)
            check(bool(idle) and idle[0] is False, f"idleDetected from the idle watcher arrives ({idle})")

        # Closing hides the window; the process stays.
        check(_close_window(), "closing the window hides it")
        time.sleep(0.5)
        check(driver.execute("return 1 + 1") == 2 and _alive(pid), "the process stays after the close")

        # A second start signals the first and ends with 0.
        second = subprocess.run([TAMOLU], env=env, timeout=30, capture_output=True)
        check(second.returncode == 0, f"a second start exits 0 ({second.returncode})")
        check(wait_for(lambda: _state() == "viewable", 10), "the second start brings the window back")
        check(_alive(pid), "the first instance keeps running")

        # Quit from the tray ends the program with 0 and leaves its socket
        # file behind; the next start takes over that stale file.
        if item:
            host.click(item, "Quit")
            check(wait_for(lambda: not _alive(pid), 10), "Quit from the tray ends the program")
        else:
            os.kill(pid, 9)
            wait_for(lambda: not _alive(pid), 10)
        driver.stop()
        driver.session = None
        sock = os.path.join(env["XDG_RUNTIME_DIR"], IDENTIFIER, "instance")
        check(os.path.exists(sock), "the ended instance leaves its socket file")
        direct = subprocess.Popen([TAMOLU], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        check(direct.poll() is None, "a start over the stale socket file runs as the instance")
        check(wait_for(lambda: _state() == "viewable", 45), "its window opens")
        again = subprocess.run([TAMOLU], env=env, timeout=30, capture_output=True)
        check(again.returncode == 0 and direct.poll() is None,
              "and a start after it still hands over and exits 0")
        item = wait_for(lambda: host.item_of(direct.pid), 15)
        if item:
            host.click(item, "Quit")
            try:
                code = direct.wait(10)
            except subprocess.TimeoutExpired:
                code = None
            check(code == 0, f"Quit ends the program with exit code 0 ({code})")
    finally:
        if direct and direct.poll() is None:
            direct.kill()
        try:
            driver.stop()
        except Exception:
            pass
        webdriver.terminate()
        try:
            webdriver.wait(10)
        except subprocess.TimeoutExpired:
            webdriver.kill()
        for p in os.listdir("/proc"):
            if p.isdigit() and _exe(p) == os.path.realpath(TAMOLU) and _env_has(p, root):
                try:
                    os.kill(int(p), 9)
                except OSError:
                    pass
        xvfb.terminate()
        xvfb.wait(10)
        host.loop.quit()
        if failures:
            driver_log.flush()
            with open(os.path.join(root, "driver.log")) as f:
                sys.stdout.write(f.read()[-4000:])


def _exe(pid):
    try:
        return os.path.realpath(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return None


def _env_has(pid, text):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return text.encode() in f.read()
    except OSError:
        return False


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def _close_window():
    """Sends the window manager's close request and waits for the window to
    be unmapped. GTK drops a close request that arrives before it has seen
    its own window mapped (a window manager never sends one that early), and
    on a loaded machine that moment comes late, so a window that was just
    shown gets the request again."""
    for wait in (3, 5, 8):
        subprocess.run([X11_TOOL, "close"], check=False)
        if wait_for(lambda: _state() == "unmapped", wait):
            return True
    return False


def _state():
    return subprocess.run([X11_TOOL, "state"], capture_output=True, text=True).stdout.strip()


if __name__ == "__main__":
    main()
    total = "failed" if failures else "passed"
    print(f"shell_e2e {total}: {len(failures)} failure(s)")
    sys.exit(1 if failures else 0)
