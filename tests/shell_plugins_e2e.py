#!/usr/bin/env python3
"""End-to-end check of the page's plugin calls in the real program.

Runs build/tamolu on a private desktop of its own (e2e_support: Xvfb and a
session bus) and drives the page through WebKitWebDriver, with a
notification server of its own on that bus: the page's plugin calls are answered, the settings store is written,
the program is ended and started again and the page reads what it saved,
and a restart asked for by the page starts the program afresh.

    shell_plugins_e2e.py TAMOLU
"""
import json
import os
import signal
import subprocess
import sys

import e2e_support as e2e
from e2e_support import check, wait_for

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

TAMOLU = sys.argv[1]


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
        self.bus, self.loop = e2e.serve_on_bus("org.freedesktop.Notifications",
                                               "/org/freedesktop/Notifications",
                                               NOTIFICATIONS_XML, self._call)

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


def end_program(desktop, driver):
    """Ends the session and the running program, as a logout would."""
    driver.stop_session()
    check(e2e.end_processes(e2e.program_pids(desktop, TAMOLU), signal.SIGTERM, 15), "the program has ended")


def main():
    desktop = e2e.start_desktop("tamolu-plugins-e2e-")
    env = desktop.env
    notifications = NotificationServer()
    driver = None
    settings = e2e.data_path(desktop, ".settings")
    entry = os.path.join(env["XDG_CONFIG_HOME"], "autostart", e2e.IDENTIFIER + ".desktop")
    try:
        driver = e2e.start_session(desktop, TAMOLU)
        check(driver.session is not None, f"a WebDriver session starts the program ({driver.answer})")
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

        # A test build names no update source, and the check says so.
        check(driver.invoke("plugin:updater|check") == ["ok", {"setUp": False}],
              "plugin:updater|check answers that updates are not set up")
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
        end_program(desktop, driver)
        e2e.stop_driver(driver)
        driver = e2e.start_session(desktop, TAMOLU)
        check(driver.session is not None, f"a second session starts the program again ({driver.answer})")
        if not driver.session:
            return
        check(driver.ready(), "the page is loaded again")
        kind, rid = driver.invoke("plugin:store|load", {"path": ".settings"})
        check(driver.invoke("plugin:store|get", {"rid": rid, "key": "e2eKey"}) == ["ok", [value, True]],
              "the store keeps the value across a restart of the program")

        # A restart from the page: the same process starts afresh (its web
        # processes are new) and holds the instance socket again, so a
        # further start hands over to it and ends.
        pids = e2e.program_pids(desktop, TAMOLU)
        check(len(pids) == 1, f"one program process runs ({pids})")
        pid = pids[0]
        before = e2e.children(pid)
        driver.execute("window.__TAMOLU__.invoke('plugin:process|restart', {}); return true;")
        after = wait_for(lambda: (lambda c: c if c and not (c & before) else None)(e2e.children(pid)), 30)
        check(bool(after) and e2e.program_pids(desktop, TAMOLU) == [pid],
              f"plugin:process|restart starts the program afresh in the same process ({before} -> {after})")
        # The new web processes start after the restarted program holds the
        # instance socket again.
        second = subprocess.run([TAMOLU], env=env, timeout=30, capture_output=True)
        check(second.returncode == 0 and e2e.program_pids(desktop, TAMOLU) == [pid],
              f"the restarted program holds the instance socket ({second.returncode})")
        driver.session = None
        e2e.end_processes(e2e.program_pids(desktop, TAMOLU), signal.SIGTERM, 15)
    finally:
        notifications.loop.quit()
        if e2e.failures:
            sys.stdout.write(e2e.driver_log_tail(desktop))
        e2e.stop_desktop(desktop, TAMOLU, keep_root=bool(e2e.failures))


if __name__ == "__main__":
    main()
    print(f"{len(e2e.failures)} failure(s)" if e2e.failures else "all checks passed")
    sys.exit(1 if e2e.failures else 0)
