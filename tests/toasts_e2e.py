#!/usr/bin/env python3
"""Toasts in the real window (the program's web view on an Xvfb of its own,
a 1366x768 screen under openbox): the real pointer rests where the export's
toast then appears, and the export's save dialog is closed with Escape. When
the dialog gives the pointer back, the web view tells the page that the
pointer entered what lies under it, the toast; the toast must still go after
its time, and no control of the page may lie under it.

    toasts_e2e.py TAMOLU
"""
import subprocess
import sys

import e2e_support as e2e
from e2e_support import check, wait_for

TAMOLU = sys.argv[1]

# Where the page's script saw the pointer last, in the page's coordinates.
FOLLOW_POINTER = """
window.__pointerAt = null;
addEventListener('mousemove', (e) => (window.__pointerAt = [e.clientX, e.clientY]), true);
"""

PRESS_EXPORT = """
const section = [...document.querySelectorAll('section')]
  .find((s) => s.querySelector('h1')?.textContent.trim() === 'Import/Export Data');
[...section.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Export').click();
"""

# The toast once it has its outcome and rests, with the controls under it.
TOAST = """
const toast = document.querySelector('[data-sonner-toast]:not([data-type="loading"])');
if (!toast || toast.getAnimations().length > 0) return null;
const t = toast.getBoundingClientRect();
const overlaps = (b) => t.left < b.right && b.left < t.right && t.top < b.bottom && b.top < t.bottom;
const covered = [...document.querySelectorAll('a[href], button, input, [role="switch"]')]
  .filter((e) => !e.closest('[data-sonner-toaster]'))
  .filter((e) => {
    let b = e.getBoundingClientRect();
    for (let a = e.parentElement; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowY === 'visible' && s.overflowX === 'visible') continue;
      const c = a.getBoundingClientRect();
      b = { left: Math.max(b.left, c.left), top: Math.max(b.top, c.top),
            right: Math.min(b.right, c.right), bottom: Math.min(b.bottom, c.bottom) };
    }
    return b.right > b.left && b.bottom > b.top && overlaps(b);
  })
  .map((e) => e.textContent.trim() || e.getAttribute('aria-label'));
return { box: [t.left, t.top, t.right, t.bottom], text: toast.textContent.trim(), covered };
"""


def windows():
    """The program's visible windows."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "tamolu"],
                          capture_output=True, text=True).stdout.split()


def window_origin():
    """The screen position of the program's largest visible window."""
    best = None
    for wid in windows():
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                             capture_output=True, text=True).stdout
        g = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        try:
            x, y, w, h = (int(g[k]) for k in ["X", "Y", "WIDTH", "HEIGHT"])
        except (KeyError, ValueError):
            continue
        if best is None or w * h > best[2] * best[3]:
            best = (x, y, w, h)
    return best


def main():
    e2e.need_tools(["openbox", "xdotool", "WebKitWebDriver"])
    desktop = e2e.start_desktop("tamolu-toasts-", screen="1366x768x24")
    wm = driver = None
    try:
        wm = e2e.start_window_manager(desktop)
        driver = e2e.start_session(desktop, TAMOLU)
        if not check(driver.session is not None and bool(driver.ready()), "the program runs under the driver"):
            return
        check(bool(wait_for(lambda: driver.execute(
            "return document.querySelector('nav a[href=\"/settings\"]') !== null"), 30)), "the navigation shows")
        driver.execute("document.querySelector('nav a[href=\"/settings\"]').click()")
        check(bool(wait_for(lambda: driver.execute(
            "return document.querySelector('[data-testid=\"version\"]') !== null"), 30)), "the settings page shows")
        driver.execute(FOLLOW_POINTER)
        origin = wait_for(window_origin, 20)
        size = driver.execute("return [innerWidth, innerHeight]")
        if not check(bool(origin) and bool(size), f"the window is on screen ({origin}, page {size})"):
            return
        # Over the spot where the toast's text will be.
        at = [size[0] - 150, size[1] - 55]
        subprocess.run(["xdotool", "mousemove", str(origin[0] + at[0]), str(origin[1] + at[1])], check=False)
        check(bool(wait_for(lambda: driver.execute("return window.__pointerAt") == at, 10)),
              f"the page sees the pointer at {at}")

        # The export's save dialog takes the pointer and the keyboard while
        # it is open (a modal grab) and gives them back when it closes: the
        # web view is told that the pointer entered where it rests, over the
        # toast that reports the export.
        before = set(windows())
        driver.execute(PRESS_EXPORT)
        dialog = wait_for(lambda: sorted(set(windows()) - before), 20)
        if not check(bool(dialog), "the save dialog opens"):
            return
        subprocess.run(["xdotool", "windowactivate", "--sync", dialog[0]], check=False)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        check(bool(wait_for(lambda: not (set(windows()) - before), 20)), "Escape closes it")
        toast = wait_for(lambda: driver.execute(TOAST), 20)
        if not check(bool(toast), f"a toast reports the export ({toast})"):
            return
        box = toast["box"]
        check(box[0] < at[0] < box[2] and box[1] < at[1] < box[3], f"the pointer rests over the toast ({box})")
        check(toast["covered"] == [], f"no control lies under the toast ({toast['covered']})")
        gone = wait_for(lambda: driver.execute("return document.querySelector('[data-sonner-toast]') === null"), 20)
        check(bool(gone), "the toast goes on its own while the pointer rests over it")
    finally:
        if e2e.failures:
            sys.stdout.write(e2e.driver_log_tail(desktop))
        if driver:
            e2e.stop_driver(driver)
        e2e.stop_desktop(desktop, TAMOLU, keep_root=bool(e2e.failures))
        if wm and wm.poll() is None:
            wm.terminate()
            wm.wait()


if __name__ == "__main__":
    main()
    total = "failed" if e2e.failures else "passed"
    print(f"toasts_e2e {total}: {len(e2e.failures)} failure(s)")
    sys.exit(1 if e2e.failures else 0)
