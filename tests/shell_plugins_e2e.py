#!/usr/bin/env python3
"""End-to-end check of the page's plugin calls in the real program.

Runs build/tamolu under its own Xvfb inside the session bus of the
dbus-run-session that CTest starts this script in, and drives the page
through WebKitWebDriver, with a notification server of its own on that
bus: the page's plugin calls are answered, the settings store is written,
the program is ended and started again and the page reads what it saved,
and a restart asked for by the page starts the program afresh.

    shell_plugins_e2e.py TAMOLU
"""
import json
import os
import signal
import socket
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

TAMOLU = sys.argv[1]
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


NOTIFICATIONS_XML = """
<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>
"""


class NotificationServer:
    """The desktop's notification server on the session bus: records every
    notification it is asked to show."""

    def __init__(self):
        self.shown = []
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
        self.bus.register_object("/org/freedesktop/Notifications", info, self._call, None, None)
        owned = threading.Event()
        Gio.bus_own_name_on_connection(self.bus, "org.freedesktop.Notifications",
                                       Gio.BusNameOwnerFlags.NONE, lambda *a: owned.set(), None)
        self.loop = GLib.MainLoop()
        threading.Thread(target=self.loop.run, daemon=True).start()
        owned.wait(10)

    def _call(self, conn, sender, path, iface, method, params, invocation):
        if method == "Notify":
            app, _, _, summary, body = params.unpack()[:5]
            self.shown.append({"app": app, "summary": summary, "body": body})
            invocation.return_value(GLib.Variant("(u)", (len(self.shown),)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "tamolu", "1", "1.2")))
        else:
            invocation.return_value(None)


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
        if self.session is None:
            print(f"session answer: {answer}", flush=True)
        return self.session is not None

    def execute(self, script, args=None, asynchronous=False):
        kind = "async" if asynchronous else "sync"
        answer = self.request("POST", f"/session/{self.session}/execute/{kind}",
                              {"script": script, "args": args or []})
        return (answer or {}).get("value")

    def invoke(self, command, args=None):
        """window.__TAMOLU__.invoke in the page: ["ok", value] or ["err", text]."""
        return self.execute(
            "const done = arguments[arguments.length - 1];"
            "window.__TAMOLU__.invoke(arguments[0], arguments[1]).then("
            "  (v) => done(['ok', v]), (e) => done(['err', String(e)]));",
            [command, args if args is not None else {}], asynchronous=True)

    def ready(self):
        return wait_for(lambda: self.execute(
            "return document.readyState === 'complete' && typeof window.__TAMOLU__ === 'object'"), 30)

    def stop(self):
        if self.session:
            self.request("DELETE", f"/session/{self.session}", timeout=10)
        self.session = None


def program_pids(root):
    pids = []
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            exe = os.path.realpath(os.readlink(f"/proc/{p}/exe"))
            with open(f"/proc/{p}/environ", "rb") as f:
                env = f.read()
        except OSError:
            continue
        if exe == os.path.realpath(TAMOLU) and root.encode() in env:
            pids.append(int(p))
    return pids


def children(pid):
    """Live children of `pid`: the web processes of the run it is in. Those
    of a run before a restart are left as zombies, which do not count."""
    found = set()
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.add(int(p))
    return found


def end_program(driver, root):
    """Ends the session and the running program, as a logout would."""
    driver.stop()
    for pid in program_pids(root):
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    ended = wait_for(lambda: not program_pids(root), 15)
    check(ended, "the program has ended")


def main():
    root = tempfile.mkdtemp(prefix="tamolu-plugins-e2e-")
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
        env["DISPLAY"] = ":" + r.readline().strip()

    os.environ.update(env)
    notifications = NotificationServer()
    driver_log = open(os.path.join(root, "driver.log"), "w")
    webdriver, driver = None, None

    def start_driver():
        port = free_port()
        process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                   stdout=driver_log, stderr=subprocess.STDOUT)
        d = Driver(port)
        wait_for(lambda: d.request("GET", "/status", timeout=2) if process.poll() is None else True, 10)
        return process, d

    def stop_driver(process):
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()

    settings = os.path.join(env["XDG_DATA_HOME"], IDENTIFIER, ".settings")
    entry = os.path.join(env["XDG_CONFIG_HOME"], "autostart", IDENTIFIER + ".desktop")
    try:
        webdriver, driver = start_driver()
        started = driver.start()
        check(started, "a WebDriver session starts the program")
        if not driver.session:
            return
        check(driver.ready(), "the page is loaded with the bridge")

        check(driver.invoke("plugin:app|version") == ["ok", "0.17.26"], "plugin:app|version answers 0.17.26")
        check(driver.invoke("plugin:app|name") == ["ok", "Tamolu"], "plugin:app|name answers Tamolu")
        check(driver.invoke("plugin:os|platform") == ["ok", "linux"], "plugin:os|platform answers linux")

        # The store: written and saved by the page, into the data folder only.
        kind, rid = driver.invoke("plugin:store|load", {"path": ".settings"})
        check(kind == "ok" and isinstance(rid, int), f"plugin:store|load answers a handle ({rid})")
        value = {"when": "first run", "n": [1, 2, 3]}
        check(driver.invoke("plugin:store|set", {"rid": rid, "key": "e2eKey", "value": value}) == ["ok", None],
              "plugin:store|set answers null")
        check(driver.invoke("plugin:store|get", {"rid": rid, "key": "e2eKey"}) == ["ok", [value, True]],
              "plugin:store|get answers the value and true")
        check(driver.invoke("plugin:store|save", {"rid": rid}) == ["ok", None], "plugin:store|save answers null")
        with open(settings) as f:
            check(json.load(f).get("e2eKey") == value, "the saved file holds the key")
        escaped = driver.invoke("plugin:store|load", {"path": "../outside.json"})
        check(escaped and escaped[0] == "err", f"a store path outside the data folder is refused ({escaped})")
        check(driver.invoke("plugin:store|delete", {"rid": rid, "key": "absent"}) == ["ok", False],
              "plugin:store|delete of an absent key answers false")

        # Start with the session.
        check(driver.invoke("plugin:autostart|is_enabled") == ["ok", False], "autostart is off at first")
        check(driver.invoke("plugin:autostart|enable") == ["ok", None] and os.path.exists(entry),
              "plugin:autostart|enable writes the autostart entry")
        check(driver.invoke("plugin:autostart|is_enabled") == ["ok", True], "autostart then reads as on")
        with open(entry) as f:
            text = f.read()
        check(f'Exec="{os.path.realpath(TAMOLU)}"' in text, "the entry launches the program's own path")
        check(driver.invoke("plugin:autostart|disable") == ["ok", None] and not os.path.exists(entry),
              "plugin:autostart|disable removes it")

        # No feed is configured in a test build: no update is ever found.
        check(driver.invoke("plugin:updater|check") == ["ok", None], "plugin:updater|check answers null")
        refused = driver.invoke("plugin:shell|open", {"path": "file:///etc/passwd"})
        check(refused and refused[0] == "err", f"plugin:shell|open refuses a file link ({refused})")
        check(driver.invoke("plugin:notification|is_permission_granted") == ["ok", True],
              "notifications are permitted")
        check(driver.invoke("plugin:notification|request_permission") == ["ok", "granted"],
              "a permission request answers granted")
        shown = driver.invoke("plugin:notification|notify", {"options": {
            "title": "Tamolu Update Available", "body": "Hey, version 1.2.3 is available to install."}})
        check(shown == ["ok", None], f"plugin:notification|notify answers null ({shown})")
        check(wait_for(lambda: notifications.shown, 10) == [{
            "app": "Tamolu", "summary": "Tamolu Update Available",
            "body": "Hey, version 1.2.3 is available to install."}],
            f"the desktop shows the notification ({notifications.shown})")
        check(driver.invoke("plugin:path|join", {"paths": ["a", "b/../c"]}) == ["ok", "a/c"],
              "plugin:path|join joins and normalizes")
        missing = driver.invoke("plugin:tray|set_title", {"rid": 1, "title": "x"})
        check(missing and missing[0] == "err" and "not available" in missing[1],
              f"a granted key without a body answers a clear error ({missing})")

        # The program ends and starts again; the page reads what it saved.
        end_program(driver, root)
        stop_driver(webdriver)
        webdriver, driver = start_driver()
        check(driver.start(), "a second session starts the program again")
        if not driver.session:
            return
        check(driver.ready(), "the page is loaded again")
        kind, rid = driver.invoke("plugin:store|load", {"path": ".settings"})
        check(driver.invoke("plugin:store|get", {"rid": rid, "key": "e2eKey"}) == ["ok", [value, True]],
              "the store keeps the value across a restart of the program")

        # A restart from the page: the same process starts afresh (its web
        # processes are new) and holds the instance socket again, so a
        # further start hands over to it and ends.
        pids = program_pids(root)
        check(len(pids) == 1, f"one program process runs ({pids})")
        pid = pids[0]
        before = children(pid)
        driver.execute("window.__TAMOLU__.invoke('plugin:process|restart', {}); return true;")
        after = wait_for(lambda: (lambda c: c if c and not (c & before) else None)(children(pid)), 30)
        check(bool(after) and program_pids(root) == [pid],
              f"plugin:process|restart starts the program afresh in the same process ({before} -> {after})")
        time.sleep(1)
        second = subprocess.run([TAMOLU], env=env, timeout=30, capture_output=True)
        check(second.returncode == 0 and program_pids(root) == [pid],
              f"the restarted program holds the instance socket ({second.returncode})")
        driver.session = None
        for p in program_pids(root):
            os.kill(p, signal.SIGTERM)
        wait_for(lambda: not program_pids(root), 15)
    finally:
        if driver:
            try:
                driver.stop()
            except Exception:
                pass
        if webdriver:
            stop_driver(webdriver)
        for pid in program_pids(root):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        xvfb.terminate()
        xvfb.wait(10)
        notifications.loop.quit()
        if failures:
            driver_log.flush()
            with open(os.path.join(root, "driver.log")) as f:
                sys.stdout.write(f.read()[-4000:])


if __name__ == "__main__":
    main()
    print(f"{len(failures)} failure(s)" if failures else "all checks passed")
    sys.exit(1 if failures else 0)
