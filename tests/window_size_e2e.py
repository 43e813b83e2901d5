#!/usr/bin/env python3
"""The main window's size on screens of three sizes, as a real window under
a window manager (openbox) on an Xvfb of its own:

- on a screen that holds the program's own size (1920x1080) that is the
  window's size and its smallest;
- on a smaller screen (1366x768) the window opens as large as the screen
  allows but can be made as small as 800x600, and moved, so that it can be
  put beside another window;
- on an 800x600 screen it opens at 800x600, every edge on screen.

    window_size_e2e.py TAMOLU
"""
import os
import re
import signal
import subprocess
import sys

import e2e_support as e2e
from e2e_support import check, wait_for

TAMOLU = sys.argv[1]


def geometry(wid):
    """(x, y, width, height) of the window on the screen."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    try:
        return tuple(int(values[k].strip()) for k in
                     ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"])
    except (KeyError, ValueError):
        return None


def smallest_size(wid):
    """The smallest size the window asks of the window manager."""
    out = subprocess.run(["xprop", "-id", str(wid), "WM_NORMAL_HINTS"], capture_output=True, text=True).stdout
    found = re.search(r"program specified minimum size: (\d+) by (\d+)", out)
    return (int(found.group(1)), int(found.group(2))) if found else None


def main_window():
    """The program's main window once it is on screen (its largest one)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "tamolu"],
                         capture_output=True, text=True).stdout.split()
    shown = [(g[2] * g[3], wid) for wid in ids if (g := geometry(wid))]
    return max(shown)[1] if shown else None


def run_screen(screen, opens_at, smallest, resize_to=None):
    width, height = (int(v) for v in screen.split("x"))
    desktop = e2e.start_desktop("tamolu-window-", screen=f"{screen}x24")
    wm = program = None
    try:
        wm = e2e.start_window_manager(desktop)
        program = subprocess.Popen([TAMOLU], env=desktop.env, stdout=desktop.log, stderr=subprocess.STDOUT)
        wid = wait_for(lambda: main_window() or program.poll() is not None, 60)
        if not check(wid is not True and bool(wid), f"{screen}: the window is shown"):
            return
        opened = wait_for(lambda: (lambda g: g if g and g[2:] == opens_at else None)(geometry(wid)), 20)
        g = geometry(wid)
        check(bool(opened), f"{screen}: the window opens at {opens_at[0]}x{opens_at[1]} ({g})")
        check(g is not None and g[0] >= 0 and g[1] >= 0 and g[0] + g[2] <= width and g[1] + g[3] <= height,
              f"{screen}: every edge of the window is on screen ({g})")
        check(smallest_size(wid) == smallest, f"{screen}: its smallest size is {smallest} ({smallest_size(wid)})")
        if resize_to:
            subprocess.run(["xdotool", "windowsize", wid, str(resize_to[0]), str(resize_to[1])], check=False)
            resized = wait_for(lambda: (lambda g: g and g[2:] == resize_to)(geometry(wid)), 20)
            check(bool(resized), f"{screen}: the window can be made {resize_to[0]}x{resize_to[1]} ({geometry(wid)})")
            spot = (width - resize_to[0], height - resize_to[1])
            subprocess.run(["xdotool", "windowmove", wid, str(spot[0]), str(spot[1])], check=False)
            moved = wait_for(lambda: (lambda g: g and g[:2] == spot)(geometry(wid)), 20)
            check(bool(moved), f"{screen}: and then moved into the screen's corner {spot} ({geometry(wid)})")
    finally:
        if program and program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(20)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        if e2e.failures:
            sys.stdout.write(e2e.driver_log_tail(desktop))
        e2e.stop_desktop(desktop, TAMOLU, keep_root=bool(e2e.failures))
        if wm and wm.poll() is None:
            wm.terminate()
            wm.wait()


def main():
    e2e.need_tools(["openbox", "xwininfo", "xprop", "xdotool"])
    # [screen, the size it opens at, its smallest size, a size to make it]
    run_screen("1920x1080", (1400, 968), (1400, 968))
    run_screen("1366x768", (1366, 768), (800, 600), resize_to=(800, 600))
    run_screen("800x600", (800, 600), (800, 600))


if __name__ == "__main__":
    main()
    total = "failed" if e2e.failures else "passed"
    print(f"window_size_e2e {total}: {len(e2e.failures)} failure(s)")
    sys.exit(1 if e2e.failures else 0)
