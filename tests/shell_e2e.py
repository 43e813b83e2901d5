#!/usr/bin/env python3
"""End-to-end check of the real program window.

Runs build/tamolu on a private desktop of its own (e2e_support: Xvfb and a
session bus), drives the page through WebKitWebDriver, and plays the tray's
host with a small StatusNotifier watcher on that bus so the tray menu can be
clicked as a desktop would.

    shell_e2e.py TAMOLU SHELL_X11_TOOL [--router] [--sensors]

--router: the real command router is built in, so select_categories answers
the seeded catalogue; without it the program answers "not found".
--sensors: the idle watcher is built in and sends "idleDetected" every 5 s.
"""
import json
import os
import signal
import sqlite3
import subprocess
import sys

import e2e_support as e2e
from e2e_support import check, wait_for

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

TAMOLU, X11_TOOL = sys.argv[1], sys.argv[2]
HAVE_ROUTER = "--router" in sys.argv[3:]
HAVE_SENSORS = "--sensors" in sys.argv[3:]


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
        self.bus, self.loop = e2e.serve_on_bus("org.kde.StatusNotifierWatcher",
                                               "/StatusNotifierWatcher", WATCHER_XML,
                                               self._call, self._get)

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


# --- the run -----------------------------------------------------------------

def install_link_opener(desktop):
    """Makes a small script the desktop's handler of https links; it writes
    each address it is asked to open into a file, whose path is returned."""
    opened = os.path.join(desktop.root, "opened.txt")
    script = os.path.join(desktop.root, "open-link")
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    os.chmod(script, 0o755)
    applications = os.path.join(desktop.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications)
    with open(os.path.join(applications, "e2e-links.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Links\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/https;\n")
    with open(os.path.join(desktop.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=e2e-links.desktop\n")
    return opened


def read_lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except OSError:
        return []


def main():
    desktop = e2e.start_desktop("tamolu-e2e-")
    env = desktop.env
    opened = install_link_opener(desktop)
    host = TrayHost()
    direct = None
    try:
        driver = e2e.start_session(desktop, TAMOLU)
        check(driver.session is not None, f"WebDriver session starts ({driver.answer})")
        if not driver.session:
            return

        # The window opens on the embedded page, with the bridge in place.
        state = wait_for(lambda: (lambda v: v if v and v[0] == "complete" else None)(
            driver.execute("return [document.readyState, location.href, typeof window.__TAMOLU__]")), 20)
        check(state == ["complete", "tamolu://localhost/", "object"],
              f"the window shows tamolu://localhost/ with the bridge ({state})")
        check(wait_for(lambda: _state() == "viewable", 10), "the main window is mapped")

        # A fresh data folder: the program has created and migrated its database.
        db_path = e2e.data_path(desktop, ".sqlite3")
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
            # A failure with a kind reaches the page as its text, with the kind beside it.
            refused = driver.execute("const done = arguments[arguments.length - 1];"
                                     "window.__TAMOLU__.invoke('select_keyword_by_id', {keywordId: 999999999})"
                                     ".then(() => done('resolved'),"
                                     " (e) => done([String(e), e.kind, JSON.stringify(e)]));",
                                     asynchronous=True)
            check(refused == ["Query returned no rows", "notFound", '"Query returned no rows"'],
                  f"a missing keyword is refused with its text and kind ({refused})")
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
        # A script's own navigation away is refused without a word; a link
        # the user clicks after it is refused too and goes to the desktop's
        # browser instead. Once the browser has it, both decisions are made.
        # The link goes into whatever the page shows on top, so the click
        # reaches it.
        driver.execute("window.location.href = 'https://example.invalid/elsewhere';")
        driver.execute("const a = document.createElement('a');"
                       "a.id = '__e2eLink'; a.href = 'https://example.invalid/clicked'; a.textContent = 'link';"
                       "a.style.cssText = 'position:fixed;left:0;top:0;width:80px;height:40px;"
                       "z-index:2147483647;display:block;background:#fff';"
                       "(document.elementFromPoint(20, 20) || document.body).appendChild(a);")
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tamolu"],
                                capture_output=True, text=True).stdout.split()
        if window:
            subprocess.run(["xdotool", "mousemove", "--window", window[0], "20", "20", "click", "1"],
                           check=False)
        check(wait_for(lambda: read_lines(opened), 20) == ["https://example.invalid/clicked"],
              f"a clicked link elsewhere opens in the desktop's browser, a script's navigation "
              f"does not ({read_lines(opened)})")
        check(driver.execute("return location.href") == "tamolu://localhost/",
              "navigation away from the program's origin is refused")
        driver.execute("document.getElementById('__e2eLink').remove();")

        # The tray's "Open Dashboard" sends "updateData" (an event from
        # native code) and shows the window.
        driver.execute("window.__events = [];"
                       "const done = arguments[arguments.length - 1];"
                       "window.__TAMOLU__.listen('updateData', (e) => window.__events.push(e)).then(() => done(true));",
                       asynchronous=True)
        pids = wait_for(lambda: e2e.program_pids(desktop, TAMOLU), 5)
        pid = pids[0] if pids else None
        # A write to a peer that has gone fails instead of ending the program.
        check(_ignores_sigpipe(pid), "the program ignores SIGPIPE")
        item = wait_for(lambda: host.item_of(pid), 15)
        check(item is not None, "the tray icon registers with the StatusNotifier host")
        if item:
            labels = host.menu_labels(item)
            check(list(labels)[:1] == ["Open Dashboard"] and "Quit" in labels,
                  f"the tray menu holds Open Dashboard and Quit ({list(labels)})")
            check(_close_window(), "closing the window hides it")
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

        # Closing hides the window; the process stays and the page answers.
        check(_close_window(), "closing the window hides it again")
        check(driver.execute("return 1 + 1") == 2 and e2e.alive(pid), "the process stays after the close")

        # A second start signals the first and ends with 0.
        code = _start_again(env)
        check(code == 0, f"a second start exits 0 ({code})")
        check(wait_for(lambda: _state() == "viewable", 10), "the second start brings the window back")
        check(e2e.alive(pid), "the first instance keeps running")

        # Quit from the tray ends the program with 0 and leaves its socket
        # file behind; the next start takes over that stale file.
        if item:
            host.click(item, "Quit")
            check(wait_for(lambda: not e2e.alive(pid), 10), "Quit from the tray ends the program")
        elif pid:
            os.kill(pid, 9)
            wait_for(lambda: not e2e.alive(pid), 10)
        driver.session = None
        sock = os.path.join(env["XDG_RUNTIME_DIR"], e2e.IDENTIFIER, "instance")
        check(os.path.exists(sock), "the ended instance leaves its socket file")
        log_path = os.path.join(desktop.root, "direct.log")
        with open(log_path, "w") as log:
            direct = subprocess.Popen([TAMOLU], env=env, stdout=log, stderr=subprocess.STDOUT)
        opens = wait_for(lambda: direct.poll() is not None or _state() == "viewable", 45)
        check(opens is True and direct.poll() is None,
              f"a start over the stale socket file runs as the instance and opens its window "
              f"(exit {direct.poll()}: {' '.join(read_lines(log_path))[-300:]})")
        code = _start_again(env)
        check(code == 0 and direct.poll() is None,
              f"and a start after it still hands over and exits 0 ({code})")
        # The page's web process ends (killed, as a crash or the kernel's
        # memory killer would end it): the program says so and loads the
        # page again.
        _check_page_comes_back_after_its_web_process_ends(direct.pid, log_path)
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
            direct.wait()
        host.loop.quit()
        if e2e.failures:
            sys.stdout.write(e2e.driver_log_tail(desktop))
        e2e.stop_desktop(desktop, TAMOLU, keep_root=bool(e2e.failures))


def _web_processes(pid):
    """The live WebKitWebProcess processes below `pid` (its children, or
    theirs where a sandbox launcher stands between)."""
    found, todo = set(), [pid]
    while todo:
        for child in e2e.children(todo.pop()):
            todo.append(child)
            try:
                if os.path.basename(os.readlink(f"/proc/{child}/exe")) == "WebKitWebProcess":
                    found.add(child)
            except OSError:
                pass
    return found


def _window_colors():
    out = subprocess.run([X11_TOOL, "colors"], capture_output=True, text=True).stdout.strip()
    return int(out) if out.isdigit() else 0


def _check_page_comes_back_after_its_web_process_ends(pid, log_path):
    """Kills the page's web process of the program `pid` (a window without
    WebDriver, whose session would end with the page's process) and waits
    for the page to be drawn again by a new one."""
    before = wait_for(lambda: _web_processes(pid), 10)
    if not check(len(before) == 1, f"the page runs in one web process ({before})"):
        return
    drawn = 40  # distinct colours: the page's text and icons, not a blank view
    check(wait_for(lambda: _window_colors() >= drawn, 90),
          f"the window shows the page ({_window_colors()} colours)")
    os.kill(next(iter(before)), signal.SIGKILL)
    check(wait_for(lambda: _web_processes(pid) - before, 60),
          f"a new web process starts ({_web_processes(pid)})")
    # The window would keep showing its last frame until it is drawn anew:
    # hidden and shown again, it shows what the web process draws now,
    # which is nothing unless the page was loaded again.
    check(_close_window(), "the window hides")
    check(_start_again(os.environ) == 0 and wait_for(lambda: _state() == "viewable", 10),
          "a second start shows it again")
    colours = wait_for(lambda: (lambda n: n if n >= drawn else 0)(_window_colors()), 90)
    check(colours >= drawn, f"the page is drawn again ({_window_colors()} colours)")
    check(e2e.alive(pid), "the program goes on running after its web process was killed")
    said = "The page's web process ended unexpectedly (it crashed); loading the page again"
    check(wait_for(lambda: said in " ".join(read_lines(log_path)), 10),
          "the program says that the web process ended and that it loads the page again")


def _close_window():
    """Sends the window manager's close request and waits for the window to
    be unmapped."""
    subprocess.run([X11_TOOL, "close"], check=False)
    return wait_for(lambda: _state() == "unmapped", 10)


def _start_again(env):
    """Starts the program once more, as a user would while it runs: its exit
    code, or None (with where it waits) when it has not ended in 30 s."""
    process = subprocess.Popen([TAMOLU], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return process.wait(30)
    except subprocess.TimeoutExpired:
        try:
            with open(f"/proc/{process.pid}/wchan") as f:
                waits = f.read()
            threads = len(os.listdir(f"/proc/{process.pid}/task"))
            print(f"note the start still runs after 30 s: waiting in {waits}, {threads} thread(s)")
        except OSError:
            pass
        process.kill()
        process.wait()
        return None


def _ignores_sigpipe(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            mask = next(int(line.split()[1], 16) for line in f if line.startswith("SigIgn:"))
    except (OSError, StopIteration):
        return False
    return bool(mask & (1 << (13 - 1)))


def _state():
    return subprocess.run([X11_TOOL, "state"], capture_output=True, text=True).stdout.strip()


if __name__ == "__main__":
    main()
    total = "failed" if e2e.failures else "passed"
    print(f"shell_e2e {total}: {len(e2e.failures)} failure(s)")
    sys.exit(1 if e2e.failures else 0)
