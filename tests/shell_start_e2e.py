#!/usr/bin/env python3
"""Starts of the real program that cannot go ahead, as real processes.

Each start gets folders of its own (home, data, runtime) and, where it gets
as far as a window, the private desktop (Xvfb and session bus) this script
starts. A start that cannot set up what
it needs must say why on standard error and in a dialog on the display,
and exit 1 once the dialog is closed (never 0 as if it had handed over to
a running instance, never a crash with a core dump); a file
left where the instance socket belongs is taken over. A start that meets a
frozen instance says it does not answer and exits 1; `--quit` ends the
running instance, and says so when there is none.

    shell_start_e2e.py TAMOLU SHELL_X11_TOOL
"""
import os
import signal
import sqlite3
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_support import check, wait_for  # noqa: E402

TAMOLU = sys.argv[1]
X11_TOOL = sys.argv[2]
IDENTIFIER = "net.quorvenix.Tamolu"
NOBODY = 65534


class Start:
    """Fresh folders for one start; `run` waits for the program to end."""

    def __init__(self, base, name, display):
        self.root = os.path.join(base, name)
        self.env = dict(os.environ)
        for key, sub in [("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")]:
            self.env[key] = os.path.join(self.root, sub)
            os.makedirs(self.env[key], mode=0o700)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.update(GDK_BACKEND="x11", NO_AT_BRIDGE="1", DISPLAY=display)
        self.socket_dir = os.path.join(self.env["XDG_RUNTIME_DIR"], IDENTIFIER)
        self.data_dir = os.path.join(self.env["XDG_DATA_HOME"], IDENTIFIER)

    def run(self, timeout=60, args=()):
        """(status, standard error); a start still running after `timeout`
        is ended and answers status None, so that its check fails and the
        checks after it still run."""
        try:
            p = subprocess.run([TAMOLU, *args], env=self.env, capture_output=True, text=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, f"still running after {timeout} s"
        return p.returncode, p.stderr

    def spawn(self):
        log = open(os.path.join(self.root, "program.log"), "w")
        return subprocess.Popen([TAMOLU], env=self.env, stdout=log, stderr=subprocess.STDOUT)


DIALOG_HEADING = "Tamolu could not start"


def window_name(env, wid):
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_NAME"], env=env,
                         capture_output=True, text=True).stdout
    value = out.split("=", 1)[1].strip() if "=" in out else ""
    return value[1:-1] if value.startswith('"') else value


def shown_dialog(env, pid):
    """The window id of the failure dialog that process `pid` shows, once
    it is on screen."""
    ids = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", "^" + DIALOG_HEADING], env=env, capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


def failed_start(start, name, expected, args=()):
    """Runs a start that must fail: `expected` on its standard error and in
    the title of the dialog it shows, and exit status 1 once the dialog has
    been closed with Escape. Answers (status, standard error)."""
    # The dialog gives the reason alone, without standard error's lead-in.
    reason = expected.removeprefix("Error: ").removeprefix(
        "Failed to setup app: error encountered during setup hook: ")
    p = subprocess.Popen([TAMOLU, *args], env=start.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    try:
        wid = wait_for(lambda: shown_dialog(start.env, p.pid) or p.poll() is not None, 60)
        title = window_name(start.env, wid) if wid is not True and wid else ""
        check(title.startswith(DIALOG_HEADING + ": ") and reason in title,
              f"{name}: a dialog on the display says why ({title[-300:]!r})")
        if wid is not True and wid:
            subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=start.env, check=False)
            subprocess.run(["xdotool", "key", "Escape"], env=start.env, check=False)
        _, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        _, err = p.communicate()
    check(p.returncode == 1, f"{name}: exit status 1 ({p.returncode})")
    check(expected in err, f"{name}: says why on standard error ({err.strip()[-300:]!r})")
    return p.returncode, err


def refused_start(base, display, name, prepare, expected):
    """A start that must end with status 1 and `expected` in its standard
    error and its dialog."""
    start = Start(base, name, display)
    prepare(start)
    failed_start(start, name, expected)
    return start


def main():
    desktop = e2e.start_desktop("tamolu-start-")
    try:
        run_checks(desktop.root, desktop.env["DISPLAY"])
    finally:
        e2e.stop_desktop(desktop, TAMOLU, keep_root=bool(e2e.failures))


def run_checks(base, display):
    # The runtime folder named by XDG_RUNTIME_DIR does not exist.
    def missing_runtime(s):
        s.env["XDG_RUNTIME_DIR"] = os.path.join(s.root, "no-such-folder")
    refused_start(base, display, "missing runtime folder", missing_runtime,
                  "Error: cannot set up the instance socket: cannot create the folder "
                  f"{os.path.join(base, 'missing runtime folder', 'no-such-folder', IDENTIFIER)}: "
                  "No such file or directory")

    # The socket folder belongs to another user.
    def foreign_folder(s):
        os.mkdir(s.socket_dir, 0o700)
        os.chown(s.socket_dir, NOBODY, NOBODY)
    refused_start(base, display, "socket folder of another user", foreign_folder,
                  f"Error: cannot set up the instance socket: the folder {os.path.join(base, 'socket folder of another user', 'run', IDENTIFIER)} "
                  f"belongs to another user (uid {NOBODY})")

    # A folder where the socket belongs is not ours to remove.
    def folder_at_socket(s):
        os.makedirs(os.path.join(s.socket_dir, "instance", "kept"), mode=0o700)
    s = refused_start(base, display, "folder at the socket", folder_at_socket,
                      "is a folder, not the instance socket")
    check(os.path.isdir(os.path.join(s.socket_dir, "instance", "kept")),
          "folder at the socket: the folder is left as it was")

    # A failed setup: a database written by a newer build.
    def newer_database(s):
        os.makedirs(s.data_dir, mode=0o700)
        with sqlite3.connect(os.path.join(s.data_dir, ".sqlite3")) as db:
            db.execute("PRAGMA user_version = 99")
    start = Start(base, "database of a newer build", display)
    newer_database(start)
    code, err = failed_start(start, "failed setup", "is newer than the latest migration")
    prefix = "Failed to setup app: error encountered during setup hook: "
    lines = [line for line in err.splitlines() if line.startswith("Failed to setup app: ")]
    check(len(lines) == 1 and lines[0].startswith(prefix) and len(lines[0]) > len(prefix),
          f"failed setup: the setup hook's text, then the error itself ({lines})")

    # A failed setup: the data folder cannot be created (a file is in the way).
    def blocked_data_folder(s):
        blocker = os.path.join(s.root, "not-a-folder")
        with open(blocker, "w") as f:
            f.write("x")
        s.env["XDG_DATA_HOME"] = blocker
    refused_start(base, display, "data folder blocked", blocked_data_folder,
                  "Failed to setup app: error encountered during setup hook: failed to create "
                  f"{os.path.join(base, 'data folder blocked', 'not-a-folder', IDENTIFIER)}: Not a directory")

    # A failed setup: the data folder is read only, so the database cannot
    # be made (a mount of its own for root, whom permissions do not stop).
    start = Start(base, "read-only data folder", display)
    os.makedirs(start.data_dir, mode=0o700)
    if os.geteuid() == 0:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tamolu-test", start.data_dir],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            e2e.need(f"a read-only data folder needs a mount ({mounted.stderr.strip()})")
    else:
        os.chmod(start.data_dir, 0o500)
    try:
        failed_start(start, "read-only data folder", "unable to open database file")
    finally:
        if os.geteuid() == 0:
            subprocess.run(["umount", "-l", start.data_dir], check=False)

    # Settings files that cannot be read: the program starts with an empty
    # store, says why, and neither crashes nor hangs.
    def deep(path):
        with open(path, "w") as f:
            f.write('{"is_data_collection_enabled": true, "x": ' + "[" * 100000 + "]" * 100000 + "}")

    def huge(path):
        with open(path, "w") as f:
            f.write('{"is_data_collection_enabled": true, "x": "')
            block = "a" * (1 << 20)
            for _ in range(200):
                f.write(block)
            f.write('"}')

    for name, make, said in [
            ("deep", deep, "was not read: the JSON text nests deeper than 64 levels; the store starts empty"),
            ("huge", huge, "is larger than 1 MiB and was not read; the store starts empty"),
            ("pipe", lambda p: os.mkfifo(p, 0o600), "is not a regular file and was not read; the store starts empty"),
            ("folder", lambda p: os.makedirs(os.path.join(p, "inside")),
             "the settings file cannot be used (store path names a folder: .settings); the store starts empty")]:
        settings_start(base, display, name, make, said)

    # A regular file where the socket belongs: taken over, the program runs.
    start = Start(base, "file at the socket", display)
    os.mkdir(start.socket_dir, 0o700)
    socket_path = os.path.join(start.socket_dir, "instance")
    with open(socket_path, "w") as f:
        f.write("left behind\n")
    first = start.spawn()
    try:
        def is_socket():
            try:
                return stat.S_ISSOCK(os.lstat(socket_path).st_mode)
            except FileNotFoundError:
                return False
        check(wait_for(lambda: is_socket() or first.poll() is not None, 30) and is_socket(),
              "file at the socket: the program takes the place over with its socket")
        window = wait_for(lambda: first.poll() is not None or subprocess.run(
            [X11_TOOL, "state"], env=start.env, capture_output=True, text=True).stdout.strip() == "viewable", 60)
        check(window is True and first.poll() is None, "file at the socket: the program runs and opens its window")
        code, err = start.run()
        check(code == 0, f"file at the socket: a second start hands over and ends with 0 ({code}, {err.strip()!r})")

        # A frozen instance: a second start (and a quit) gives up, says so
        # and exits 1, instead of waiting for ever. The time-out only bounds
        # a start that would hang.
        first.send_signal(signal.SIGSTOP)
        try:
            failed_start(start, "frozen instance", "the running instance does not answer")
            # --quit is a command for a terminal: standard error alone.
            code, err = start.run(timeout=60, args=("--quit",))
            check(code == 1 and "the running instance does not answer" in err,
                  f"frozen instance --quit: says it does not answer, exit 1 ({code}, {err.strip()[-300:]!r})")
        finally:
            first.send_signal(signal.SIGCONT)
        check(first.poll() is None, "frozen instance: the instance runs on once continued")
        code, err = start.run()
        check(code == 0, f"continued instance: a second start hands over again ({code}, {err.strip()!r})")

        # --quit ends the running instance as the tray's Quit does.
        code, err = start.run(args=("--quit",))
        check(code == 0, f"--quit: reaches the instance and ends with 0 ({code}, {err.strip()!r})")
        try:
            ended = first.wait(30)
        except subprocess.TimeoutExpired:
            ended = None
        check(ended == 0, f"--quit: the running instance ends with status 0 ({ended})")
        code, err = start.run(args=("--quit",))
        check(code == 1 and "no instance is running" in err,
              f"--quit with nothing running: says so, exit 1 ({code}, {err.strip()!r})")
    finally:
        if first.poll() is None:
            first.send_signal(signal.SIGTERM)
        try:
            first.wait(10)
        except subprocess.TimeoutExpired:
            first.kill()
            first.wait()


def settings_start(base, display, name, make, said):
    """A start with `make(path)` at the settings file's place: it must say
    `said` on standard error and go on running (a second start hands over to
    it), with no core dump and no hang."""
    start = Start(base, f"settings {name}", display)
    os.makedirs(start.data_dir, mode=0o700)
    make(os.path.join(start.data_dir, ".settings"))
    log_path = os.path.join(start.root, "program.log")
    first = start.spawn()
    try:
        def log():
            with open(log_path, errors="replace") as f:
                return f.read()
        told = wait_for(lambda: said in log() or first.poll() is not None, 60)
        check(told is True and said in log() and first.poll() is None,
              f"settings {name}: the start says why and goes on ({first.poll()}, {log()[-300:]!r})")
        with sqlite3.connect(os.path.join(start.data_dir, ".sqlite3")) as db:
            version = db.execute("PRAGMA user_version").fetchone()[0]
        check(version == 21, f"settings {name}: the database is set up ({version})")
        code, err = start.run()
        check(code == 0 and first.poll() is None,
              f"settings {name}: a second start hands over to the running program ({code}, {err.strip()!r})")
    finally:
        if first.poll() is None:
            first.send_signal(signal.SIGTERM)
        try:
            first.wait(10)
        except subprocess.TimeoutExpired:
            first.kill()
            first.wait()
    check(first.returncode != -signal.SIGSEGV and first.returncode != -signal.SIGABRT,
          f"settings {name}: no crash ({first.returncode})")


if __name__ == "__main__":
    main()
    total = "failed" if e2e.failures else "passed"
    print(f"shell_start_e2e {total}: {len(e2e.failures)} failure(s)")
    sys.exit(1 if e2e.failures else 0)
