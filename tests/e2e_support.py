"""Helpers shared by the end-to-end scripts: checks that are counted, waits
for a state, and an Xvfb of the script's own."""
import os
import subprocess
import time

failures = []


def check(condition, what):
    """Prints the check's outcome and counts a failing one; answers `condition`."""
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(predicate, timeout, step=0.1):
    """Polls `predicate` until it answers something true or `timeout` seconds pass."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def start_xvfb():
    """Starts an Xvfb on a free display: answers (process, ":N")."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as r:
        return xvfb, ":" + r.readline().strip()


def finish():
    """Prints the summary and ends the script with 1 when a check failed."""
    print(f"failed: {len(failures)} failing check(s)" if failures else "passed")
    raise SystemExit(1 if failures else 0)
