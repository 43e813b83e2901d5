#!/usr/bin/env python3
"""End-to-end check of the program as a desktop has it: installed with
`cmake --install`, started from the installed file under a real window
manager (openbox, with a panel's margin so the work area is smaller than the
screen) on a laptop's 1366x768 screen and a 1920x1080 one.

    desktop_e2e.py BUILD_DIR

- The install: the program, a launcher that desktop-file-validate accepts,
  naming the installed program (also under a prefix with a space) with a
  "Quit" action, and its icon at each size in the hicolor theme.
- The window fits the work area (the program's own size where that fits),
  the window manager can maximise it, and on the small screen the last
  setting of the Settings page can be scrolled to and clicked.
- The window's title is the page's document title and follows the page; the
  time spent in the window is booked under that title.
- Start with the system points at the installed program.
- From the keyboard, Enter in the category picker's list picks and closes
  the list, and Escape in the open list closes the list alone.
- In dark mode the chosen day of both calendars (and a range's ends), drawn
  dark on light, is as readable as the light-on-dark days around it.
"""
import datetime
import os
import shutil
import sqlite3
import struct
import subprocess
import time
import sys
import tempfile

import e2e_support as e2e
from e2e_support import check, desktop_entry, wait_for

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUILD_DIR = sys.argv[1]
IDENTIFIER = e2e.IDENTIFIER
PANEL = 24  # the margin the window manager keeps free at the top
ICON_SIZES = [32, 128, 256, 512]


def exec_argv(command):
    """An Exec line split as GLib does when it launches it; None when it
    cannot be read."""
    try:
        return GLib.shell_parse_argv(command)[1]
    except GLib.Error:
        return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def install(prefix):
    """`cmake --install` into `prefix`; the installed program's path."""
    run = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                         capture_output=True, text=True)
    check(run.returncode == 0, f"cmake --install --prefix '{prefix}' succeeds ({run.stderr[-300:]})")
    return os.path.join(prefix, "bin", "tamolu")


def check_install(prefix):
    program = install(prefix)
    check(os.path.isfile(program) and os.access(program, os.X_OK),
          f"the program is installed as {program}")
    launcher = os.path.join(prefix, "share", "applications", IDENTIFIER + ".desktop")
    check(os.path.isfile(launcher), f"the launcher is installed as {launcher}")
    if not os.path.isfile(launcher):
        return program
    validate = subprocess.run(["desktop-file-validate", launcher], capture_output=True, text=True)
    check(validate.returncode == 0 and not validate.stdout.strip(),
          f"desktop-file-validate accepts the launcher ({validate.stdout.strip()})")
    # GLib reads the launcher as a desktop does: its command starts the
    # installed program, and its "Quit" action ends the running one.
    info = Gio.DesktopAppInfo.new_from_filename(launcher)
    command = exec_argv(info.get_commandline()) if info else None
    check(command == [program], f"the launcher starts {program} ({command})")
    entry = desktop_entry(launcher)
    main = entry.get("Desktop Entry", {})
    check(main.get("Actions", "").split(";")[:1] == ["Quit"] and
          entry.get("Desktop Action Quit", {}).get("Name") == "Quit",
          f"the launcher offers the desktop action Quit ({main.get('Actions')})")
    argv = exec_argv(entry.get("Desktop Action Quit", {}).get("Exec", ""))
    check(argv == [program, "--quit"], f"Quit runs '{program} --quit' ({argv})")
    icon = main.get("Icon", "")
    for size in ICON_SIZES:
        path = os.path.join(prefix, "share", "icons", "hicolor", f"{size}x{size}", "apps", icon + ".png")
        check(os.path.isfile(path) and png_size(path) == (size, size),
              f"the icon {icon} is installed at {size}x{size} ({png_size(path) if os.path.isfile(path) else 'missing'})")
    return program


# --- a desktop with a window manager -------------------------------------------

def client_window(program):
    """The program's main X window (the largest of its visible windows)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "tamolu"],
                         capture_output=True, text=True).stdout.split()
    best = None
    for wid in ids:
        geometry = window_geometry(wid)
        if geometry and (best is None or geometry[2] * geometry[3] > best[1][2] * best[1][3]):
            best = (wid, geometry)
    return best[0] if best else None


def window_geometry(wid):
    """(x, y, width, height) on the screen, from xwininfo."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            values[key.strip()] = value.strip()
    try:
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))
    except (KeyError, ValueError):
        return None


def window_name(wid):
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_NAME"], capture_output=True, text=True).stdout
    if "=" not in out:
        return None
    value = out.split("=", 1)[1].strip()
    return value[1:-1] if value.startswith('"') else value


def visit(driver, href):
    """Follows the navigation column's link to `href`, as a click does."""
    driver.execute("document.querySelector(`nav a[href='${arguments[0]}']`).click()", [href])


# The chosen cell (`mark`) of the open calendar and a plain day of the
# same month made to show the same number: their boxes.
MARKED_AND_PLAIN_DAY = """
const chosen = document.querySelector(`[data-bits-day][${arguments[0]}]:not([data-outside-month])`);
const plain = chosen && [...document.querySelectorAll('[data-bits-day]:not([data-outside-month])')].find((d) =>
  !d.closest('[data-selected]') && !d.hasAttribute('data-today') &&
  d.textContent.trim().length === chosen.textContent.trim().length);
if (!plain) return null;
plain.firstChild.textContent = chosen.textContent.trim();
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
return [box(chosen), box(plain), chosen.textContent.trim()];
"""


def check_dark_calendars(driver, screen):
    """The chosen day of Home's day picker and the ends of the Reports
    page's range, in dark mode, drawn with at least four fifths of the
    weight of the same number in a plain day. The web view draws dark
    glyphs on light much thinner than light ones on dark: at the normal
    weight they came out at three fifths to seven tenths, light grey on
    white."""
    driver.execute("localStorage.setItem('mode-watcher-mode', 'dark'); location.reload()")
    check(driver.ready(60) and wait_for(lambda: driver.execute(
        "return document.documentElement.classList.contains('dark')"), 10), f"{screen}: dark mode is on")
    for address, button, marks in [("/", "day-picker", ["data-selected"]),
                                   ("/reports", "range-button", ["data-selection-start", "data-selection-end"])]:
        visit(driver, address)
        # Clicked again until the calendar is up: a click before the page
        # has taken over its buttons does nothing.
        opened = wait_for(lambda: driver.execute(
            "if (document.querySelector('[data-bits-day]')) return true;"
            "document.querySelector(`[data-testid='${arguments[0]}']`)?.click(); return false;", [button]), 20, step=1)
        for mark in marks:
            # Drawn once the calendar is up and nothing on the page moves.
            boxes = wait_for(lambda: driver.execute(
                "return document.querySelector(`[data-bits-day][${arguments[0]}]`) && "
                "document.getAnimations().length === 0", [mark]) and driver.execute(MARKED_AND_PLAIN_DAY, [mark]), 20)
            # The picture is taken once two in a row agree: the plain day's
            # new number may reach the screen a frame later.
            inks = []

            def settled():
                picture = driver.screenshot()
                if picture:
                    inks.append((picture.ink(boxes[0]), picture.ink(boxes[1])))
                return len(inks) > 1 and inks[-1] == inks[-2]
            drawn = bool(opened and boxes) and wait_for(settled, 20)
            if not check(drawn, f"{screen}: the calendar behind {button} shows its {mark} day"):
                continue
            chosen, plain = inks[-1]
            check(chosen >= 0.8 * plain, f"{screen}: dark mode, the {mark} day {boxes[2]} is drawn as heavily as "
                  f"the same number in a plain day (ink {chosen:.1f} against {plain:.1f})")
        driver.execute("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))")
        wait_for(lambda: driver.execute("return !document.querySelector('[data-bits-day]')"), 10)
    driver.execute("localStorage.setItem('mode-watcher-mode', 'light')")


def stored_spans(desktop, where="", args=()):
    """(title, executable, end as seconds since the epoch) of the spans
    stored so far, read from the data file."""
    try:
        with sqlite3.connect(f"file:{e2e.data_path(desktop, '.sqlite3')}?mode=ro", uri=True) as db:
            rows = db.execute("SELECT title, executable_name, date_to FROM triggers " + where, args).fetchall()
    except sqlite3.Error:
        return []
    return [(title, exe, instant_seconds(end)) for title, exe, end in rows]


def instant_seconds(text):
    """A stored instant ("2024-09-10 12:00:01.5+00:00", UTC) as seconds."""
    day_time, fraction = text.removesuffix("+00:00"), 0.0
    if "." in day_time:
        day_time, digits = day_time.split(".")
        fraction = int(digits) / 10 ** len(digits)
    stamp = datetime.datetime.strptime(day_time, "%Y-%m-%d %H:%M:%S").replace(tzinfo=datetime.timezone.utc)
    return stamp.timestamp() + fraction


def book_home(driver, wid, desktop, screen):
    """Has the time on Home booked and answers its stored spans.

    A span closes at the sample of the next title and is stored only when
    it lasted a whole second; one that did not leaves no trace. So the pages
    take turns, each shown until the span of the page before it is stored:
    that span's end is the start of the page's own span, which then stays in
    front until the clock has passed that start by a whole second. The page
    shown first (Home, since the page loaded) has no known start; when its
    span was too short to be stored, the turns go on from Settings. The
    page shown at the end may be either."""
    pages = [("/", "Home – Tamolu"), ("/settings", "Settings – Tamolu")]
    turn, deadline = 1, time.monotonic() + 120
    while not stored_spans(desktop, "WHERE title = ?", (pages[0][1],)) and time.monotonic() < deadline:
        href, title = pages[turn]
        left_at = time.time()
        visit(driver, href)
        shown = wait_for(lambda: window_name(wid) == title, 20)
        if not check(shown, f"{screen}: the title follows the page to {title!r} ({window_name(wid)!r})"):
            return []
        # The span closed by this page's first sample: the page before's,
        # ending after the click (the sampler may see a title a second late,
        # so a span ending then can still be of an earlier page).
        before = pages[1 - turn][1]
        ends = wait_for(lambda: [end for shown_title, _, end in stored_spans(desktop)
                                 if shown_title == before and end >= left_at], 10, step=0.1)
        if ends:
            start = min(ends)
            while time.time() < start + 1.0:
                subprocess.run(["xdotool", "mousemove_relative", "--", "1", "1"], check=False)
                time.sleep(max(0.0, min(0.2, start + 1.0 - time.time())))
        turn = 1 - turn
    return [(title, exe) for title, exe, _ in stored_spans(desktop, "WHERE title = ?", (pages[0][1],))]


ENTER, ESCAPE = "\ue007", "\ue00c"
PICKER_STATE = """
return {list: document.querySelector('[data-command-list]') !== null,
        dialog: document.querySelector('[data-testid="add-keyword-dialog"]') !== null,
        picked: document.querySelector('[data-testid="category-picker"]')?.textContent.trim(),
        typing: document.activeElement?.hasAttribute('data-command-input') === true};
"""


def check_picker_keys(driver, screen):
    """Add Keyword's category picker by keyboard. What the page shows right
    after each key: a list that stays drawn after it closed takes the next
    Escape for the dialog around it, which then closes with the choice."""
    visit(driver, "/")
    opened = wait_for(lambda: driver.execute(
        "if (document.querySelector('[data-testid=\"add-keyword-dialog\"]')) return true;"
        "[...document.querySelectorAll('main button')].find((b) => b.textContent.includes('Add Keyword'))?.click();"
        "return false;"), 20, step=1)
    if not check(opened, f"{screen}: Add Keyword opens"):
        return
    for key, what in [(ENTER, "Enter picks the category and closes the list"),
                      (ESCAPE, "Escape closes the open list and leaves the dialog")]:
        driver.execute("document.querySelector('[data-testid=\"category-picker\"]').focus()")
        driver.press(ENTER)
        typing = wait_for(lambda: driver.execute(PICKER_STATE)["typing"], 20)
        if key == ENTER:
            driver.press("Des")
            wait_for(lambda: driver.execute(
                "return document.querySelector('[data-command-item][data-selected]')?.textContent.trim() === 'Design'"), 10)
        driver.press(key)
        state = driver.execute(PICKER_STATE)
        check(typing and state == {"list": False, "dialog": True, "picked": "Design", "typing": False},
              f"{screen}: {what} ({state})")
    driver.press(ESCAPE)
    wait_for(lambda: not driver.execute(PICKER_STATE)["dialog"], 10)


def run_screen(program, screen, expected_inner, first):
    width, height = (int(v) for v in screen.split("x"))
    desktop = e2e.start_desktop("tamolu-desktop-", screen=f"{screen}x24")
    wm = None
    try:
        wm = e2e.start_window_manager(desktop, PANEL)
        area = e2e.root_property("_NET_WORKAREA")
        check(area is not None and area.startswith(f"0, {PANEL}, {width}, {height - PANEL}"),
              f"{screen}: the window manager keeps {PANEL} px for a panel (work area {area})")
        driver = e2e.start_session(desktop, program)
        check(driver.session is not None, f"{screen}: the installed program starts ({driver.answer})")
        if not driver.session:
            return
        check(driver.ready(60), f"{screen}: the page loads")

        # The window's size: the program's own where the work area allows
        # it, else the work area; every edge on screen.
        inner = wait_for(lambda: (lambda v: v if v == expected_inner else None)(
            driver.execute("return [window.innerWidth, window.innerHeight]")), 20)
        check(inner == expected_inner, f"{screen}: the window's inner size is {expected_inner} "
              f"({driver.execute('return [window.innerWidth, window.innerHeight]')})")
        wid = wait_for(lambda: client_window(program), 10)
        geometry = window_geometry(wid) if wid else None
        inside = geometry and geometry[0] >= 0 and geometry[1] >= PANEL and \
            geometry[0] + geometry[2] <= width and geometry[1] + geometry[3] <= height
        check(bool(inside), f"{screen}: the window lies inside the work area ({geometry})")

        # The title follows the page, so the window is named in window
        # lists and its time is booked under the page's name.
        title = wait_for(lambda: (lambda t: t if t == "Home – Tamolu" else None)(window_name(wid)), 20)
        check(title == "Home – Tamolu" and driver.execute("return document.title") == title,
              f"{screen}: the window's title is Home's document title ({window_name(wid)!r})")
        # The user works in the window meanwhile: input keeps the idle rule off.
        subprocess.run(["xdotool", "mousemove", str(width // 2), str(height // 2)], check=False)
        rows = book_home(driver, wid, desktop, screen)
        check(bool(rows) and all(os.path.realpath(r[1] or "") == os.path.realpath(program) for r in rows),
              f"{screen}: the time on Home is booked as a span of the program titled 'Home – Tamolu' ({rows})")
        visit(driver, "/settings")
        title = wait_for(lambda: (lambda t: t if t == "Settings – Tamolu" else None)(window_name(wid)), 20)
        check(title == "Settings – Tamolu", f"{screen}: the title follows the page ({window_name(wid)!r})")

        # The last setting can be reached: the page scrolls, the window does not.
        reach = driver.execute(
            "const b = [...document.querySelectorAll('section')].find((s) => s.querySelector('h1')?.textContent.trim() === 'Delete Data')?.querySelector('button');"
            "if (!b) return 'no button';"
            "b.scrollIntoView({block: 'nearest'});"
            "const r = b.getBoundingClientRect();"
            "const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
            "return r.bottom <= window.innerHeight && r.right <= window.innerWidth && (hit === b || b.contains(hit));")
        check(reach is True, f"{screen}: Settings' Delete button can be scrolled to and clicked ({reach})")
        check(driver.execute("return document.scrollingElement.scrollHeight <= window.innerHeight + 1"),
              f"{screen}: the window itself does not scroll")

        # The window manager can maximise it: to the work area.
        driver.invoke("plugin:window|internal_toggle_maximize", {})
        maximised = wait_for(lambda: driver.invoke("plugin:window|is_maximized", {}) == ["ok", True], 10)
        full = [width, height - PANEL]
        inner = wait_for(lambda: (lambda v: v if v == full else None)(
            driver.execute("return [window.innerWidth, window.innerHeight]")), 10)
        check(bool(maximised) and inner == full, f"{screen}: maximised, the window fills the work area "
              f"{full} ({driver.execute('return [window.innerWidth, window.innerHeight]')})")

        if first:
            check_picker_keys(driver, screen)
            check_dark_calendars(driver, screen)
            # Start with the system: the entry names the installed program.
            answer = driver.invoke("plugin:autostart|enable", {})
            entry = os.path.join(desktop.env["XDG_CONFIG_HOME"], "autostart", IDENTIFIER + ".desktop")
            exec_line = desktop_entry(entry).get("Desktop Entry", {}).get("Exec") if os.path.exists(entry) else None
            check(answer == ["ok", None] and exec_line is not None and
                  exec_argv(exec_line) == [program],
                  f"start with the system runs the installed program ({answer}, Exec={exec_line})")
    finally:
        if e2e.failures:
            sys.stdout.write(e2e.driver_log_tail(desktop))
        e2e.stop_desktop(desktop, program, keep_root=bool(e2e.failures))
        if wm and wm.poll() is None:
            wm.terminate()
            wm.wait()


def main():
    e2e.need_tools(["openbox", "desktop-file-validate", "xwininfo", "xprop", "xdotool", "WebKitWebDriver"])
    root = tempfile.mkdtemp(prefix="tamolu-install-")
    try:
        check_install(os.path.join(root, "pre fix"))
        program = check_install(os.path.join(root, "prefix"))
        if not os.path.isfile(program):
            return
        # [screen, the window's inner size]
        for i, (screen, inner) in enumerate([("1366x768", [1366, 768 - PANEL]), ("1920x1080", [1400, 968])]):
            run_screen(program, screen, inner, first=i == 0)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
    total = "failed" if e2e.failures else "passed"
    print(f"desktop_e2e {total}: {len(e2e.failures)} failure(s)")
    sys.exit(1 if e2e.failures else 0)
