#!/usr/bin/env python3
"""`cmake --install` as a user who is not root, into that user's ~/.local,
from a build tree that root made (as the set-up commands do) and that the
user therefore cannot write: the program, its launcher naming the installed
program, and its icon at each size, all owned by the user.

    install_e2e.py BUILD_DIR

Runs as root (it installs as the user `nobody`).
"""
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_support import desktop_entry, need, need_tools

BUILD_DIR = os.path.abspath(sys.argv[1])
IDENTIFIER = "net.quorvenix.Tamolu"
NOBODY = 65534
ICON_SIZES = [32, 128, 256, 512]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def main():
    need("installing as another user needs root" if os.geteuid() != 0 else None)
    need_tools(["setpriv"])
    root = tempfile.mkdtemp(prefix="tamolu-user-install-")
    try:
        os.chmod(root, 0o755)
        home = os.path.join(root, "home")
        os.mkdir(home, 0o700)
        os.chown(home, NOBODY, NOBODY)
        prefix = os.path.join(home, ".local")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home}
        as_user = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
        writable = subprocess.run(as_user + ["test", "-w", BUILD_DIR], env=env).returncode == 0
        check(not writable, "the user cannot write the build tree")
        run = subprocess.run(as_user + ["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                             env=env, capture_output=True, text=True, cwd=home)
        check(run.returncode == 0 and "CMake Error" not in run.stderr,
              f"cmake --install as a user succeeds ({run.returncode}, {run.stderr.strip()[-600:]!r})")

        program = os.path.join(prefix, "bin", "tamolu")
        launcher = os.path.join(prefix, "share", "applications", IDENTIFIER + ".desktop")
        icons = [os.path.join(prefix, "share", "icons", "hicolor", f"{size}x{size}", "apps", IDENTIFIER + ".png")
                 for size in ICON_SIZES]
        check(os.path.isfile(program) and os.stat(program).st_mode & 0o111,
              f"the program is installed as {program}")
        check(os.path.isfile(launcher), f"the launcher is installed as {launcher}")
        if os.path.isfile(launcher):
            entry = desktop_entry(launcher)
            exec_line = entry.get("Desktop Entry", {}).get("Exec")
            check(exec_line == program, f"the launcher starts the installed program ({exec_line!r})")
            quit_line = entry.get("Desktop Action Quit", {}).get("Exec")
            check(quit_line == program + " --quit", f"its Quit action quits it ({quit_line!r})")
        for icon in icons:
            check(os.path.isfile(icon), f"the icon is installed as {icon}")
        owners = {os.stat(p).st_uid for p in [program, launcher, *icons] if os.path.exists(p)}
        check(owners == {NOBODY}, f"every installed file belongs to the user ({owners})")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
    print(f"install_e2e {'failed' if failures else 'passed'}: {len(failures)} failure(s)")
    sys.exit(1 if failures else 0)
