#!/usr/bin/env python3
"""End-to-end check that the real program records real X windows.

Runs build/tamolu on a private desktop of its own (e2e_support: Xvfb and a
session bus), with a fresh home and data folder. A small XCB helper plays the window manager: it creates windows
and names the active one in the root's _NET_ACTIVE_WINDOW. The program's
sampler and tracker turn that into spans; the script then reads the
database back.

    sensors_e2e.py TAMOLU SENSORS_E2E_WINDOWS

A copy of the helper named "slack" owns the Slack windows, so their process
has an executable name that holds a seeded keyword; the other windows
belong to a copy with a neutral name.
"""
import calendar
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

import e2e_support as e2e
from e2e_support import check, wait_for

TAMOLU, WINDOWS = sys.argv[1], sys.argv[2]
# The least time a window stays active once the program has seen it come
# to the front: a user's time on it, so that every span the run makes lasts
# whole seconds. How long the program takes to see a change is waited for
# as a state (the span the change closes is stored), never as a time.
MIN_SPAN = 2.0


class Helper:
    """One running copy of the window helper, driven line by line."""

    def __init__(self, path, env):
        self.proc = subprocess.Popen([path], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"window helper answered {answer!r} to {line!r}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


STORED_INSTANT = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)(?:\.(\d{3}|\d{6}|\d{9}))?\+00:00$")


def instant_ns(text):
    """Nanoseconds since the epoch of a stored instant, or None when the
    text is not in the stored form."""
    m = STORED_INSTANT.match(text or "")
    if not m:
        return None
    seconds = calendar.timegm(time.strptime(m.group(1), "%Y-%m-%d %H:%M:%S"))
    fraction = (m.group(2) or "").ljust(9, "0")
    return seconds * 1_000_000_000 + int(fraction)


def whole_seconds(from_ns, to_ns):
    diff = to_ns - from_ns
    return diff // 1_000_000_000 if diff >= 0 else -((-diff) // 1_000_000_000)


def local_day(ns):
    return time.strftime("%Y-%m-%d", time.localtime(ns // 1_000_000_000))


def main():
    try:
        desktop = e2e.start_desktop("tamolu-sensors-e2e-", screen="1280x800x24")
    except RuntimeError as e:
        check(False, f"the private desktop starts ({e})")
        return
    root, env = desktop.root, desktop.env
    bin_dir = os.path.join(root, "bin")
    os.makedirs(bin_dir)
    plain_exe = os.path.join(bin_dir, "xwindows")
    slack_exe = os.path.join(bin_dir, "slack")
    shutil.copy(WINDOWS, plain_exe)
    shutil.copy(WINDOWS, slack_exe)

    log_path = os.path.join(root, "tamolu.log")
    log = open(log_path, "w")
    program = None
    helpers = []
    started_ns = time.time_ns()
    try:
        program = subprocess.Popen([TAMOLU], env=env, stdout=log, stderr=subprocess.STDOUT)
        db_path = e2e.data_path(desktop, ".sqlite3")

        def migrated():
            if not os.path.exists(db_path):
                return False
            try:
                with sqlite3.connect(f"file:{db_path}?mode=ro", uri=True, timeout=5) as db:
                    return db.execute("PRAGMA user_version").fetchone()[0] == 21
            except sqlite3.Error:
                return False
        wait_for(lambda: migrated() or program.poll() is not None, 60)
        if not check(migrated() and program.poll() is None,
                     f"the program creates and migrates its database (exit {program.poll()})"):
            return
        # The tracker starts once the shell's event loop runs; samples sent
        # before that wait in its channel, so no need to wait for it here.

        with sqlite3.connect(f"file:{db_path}?mode=ro", uri=True, timeout=5) as db:
            keywords = db.execute(
                "SELECT id, keyword, check_in_title, check_in_executable_name FROM keywords").fetchall()
            ids = {k: i for i, k, _, _ in keywords}
            categories_of = {}
            for keyword_id, category_id in db.execute(
                    "SELECT keyword_id, category_id FROM category_keywords"):
                categories_of.setdefault(keyword_id, set()).add(category_id)

        # The spans the run makes, in order: title, process, the keyword it
        # must be matched to. The last Slack span matches by the executable
        # name alone.
        plan = [
            ("Support ticket 42", plain_exe, "Support"),
            ("Notion \u2013 Ideas", plain_exe, "Notion"),
            ("Notion \u2013 Roadmap", plain_exe, "Notion"),
            ("Slack - general", slack_exe, "Slack"),
            ("Huddle 7", slack_exe, "Slack"),
        ]
        # Each span must hit exactly its keyword, so the choice between
        # several hits never decides the outcome.
        for title, exe, wanted in plan:
            hits = sorted({k for _, k, in_title, in_exe in keywords
                           if (in_title and k.lower() in title.lower())
                           or (in_exe and k.lower() in exe.lower())})
            if not check(hits == [wanted], f"{title!r} in {exe} hits only {wanted} ({hits})"):
                return

        plain = Helper(plain_exe, env)
        slack = Helper(slack_exe, env)
        helpers = [plain, slack]
        plain.send("create support Support ticket 42")
        plain.send("create notion Notion \u2013 Ideas")
        slack.send("create slack Slack - general")

        def stored_titles():
            """The titles of the test windows' stored spans, in order."""
            try:
                with sqlite3.connect(f"file:{db_path}?mode=ro", uri=True, timeout=5) as db:
                    return [t for (t,) in db.execute(
                        "SELECT title FROM triggers WHERE executable_name IN (?, ?) ORDER BY id",
                        (plain_exe, slack_exe))]
            except sqlite3.Error:
                return []

        sent = []  # when each change was sent, on the monotonic clock

        def change(helper, line):
            """One window change, then the states the span checks need: the
            span it closes stored (so the program has seen the change), and
            the window then left in front for MIN_SPAN."""
            helper.send(line)
            sent.append(time.monotonic())
            closed = len(sent) - 1  # the spans of the windows before this one
            wait_for(lambda: len(stored_titles()) >= closed or program.poll() is not None, 60)
            seen = time.monotonic()
            wait_for(lambda: time.monotonic() - seen >= MIN_SPAN, MIN_SPAN + 1, step=0.05)

        change(plain, "activate support")
        change(plain, "activate notion")
        change(plain, "title notion Notion \u2013 Roadmap")
        change(slack, "activate slack")
        change(slack, "title slack Huddle 7")
        # Back to the first window: this closes the last planned span.
        change(plain, "activate support")
        titles = stored_titles()
        check(titles == [t for t, _, _ in plan], f"the spans are stored in order ({titles})")
        check(program.poll() is None, "the program keeps running while it records")

        # Stop the program the way a session logout does, a while into the
        # span of the window it came back to (change() left it in front for
        # MIN_SPAN): that span is stored too, closed when the program was
        # asked to end.
        term_ns = time.time_ns()
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(15)
        except subprocess.TimeoutExpired:
            check(False, "the program ends within 15 s of SIGTERM")
            program.kill()
            program.wait()
        ended_ns = time.time_ns()
        plan.append(("Support ticket 42", plain_exe, "Support"))

        with sqlite3.connect(db_path, timeout=5) as db:
            check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok",
                  "the database is intact after SIGTERM")
            rows = db.execute(
                "SELECT id, title, url, executable_name, date_from, date_to FROM triggers "
                "WHERE executable_name IN (?, ?) ORDER BY id", (plain_exe, slack_exe)).fetchall()
            links = {}
            for trigger_id, keyword_id in db.execute("SELECT trigger_id, keyword_id FROM trigger_keywords"):
                links.setdefault(trigger_id, []).append(keyword_id)
            uncategorized = {t for (t,) in db.execute("SELECT trigger_id FROM uncategorized_triggers")}
            keyword_days = {(k, d): s for k, s, d in db.execute(
                "SELECT keyword_id, seconds, date_created FROM daily_keyword_reports")}
            category_days = {(c, d): s for c, s, d in db.execute(
                "SELECT category_id, seconds, date_created FROM daily_category_reports")}
            others = db.execute(
                "SELECT title, executable_name FROM triggers WHERE executable_name NOT IN (?, ?) "
                "OR executable_name IS NULL", (plain_exe, slack_exe)).fetchall()
        if others:
            print(f"note other spans stored: {others}")

        if not check(len(rows) == len(plan), f"{len(plan)} spans of the test's windows ({len(rows)})"):
            return
        spans = []
        for (trigger_id, title, url, exe, date_from, date_to), (want_title, want_exe, keyword) in zip(rows, plan):
            check(title == want_title and exe == want_exe and url is None,
                  f"span {trigger_id}: {title!r} of {exe} without an address")
            start, end = instant_ns(date_from), instant_ns(date_to)
            if not check(start is not None and end is not None,
                         f"span {trigger_id}: dates in the stored UTC form ({date_from!r}, {date_to!r})"):
                continue
            check(started_ns - 2e9 <= start < end <= ended_ns + 2e9,
                  f"span {trigger_id}: dates lie within the run, start before end")
            seconds = whole_seconds(start, end)
            index = len(spans)
            front = (sent[index + 1] if index + 1 < len(sent) else time.monotonic()) - sent[index]
            check(1 <= seconds <= front + 8,
                  f"span {trigger_id}: {seconds} s, about the {front:.1f} s its window was in front")
            check(links.get(trigger_id) == [ids[keyword]],
                  f"span {trigger_id}: linked to keyword {keyword} ({links.get(trigger_id)} vs {ids[keyword]})")
            check(trigger_id not in uncategorized, f"span {trigger_id}: not marked uncategorized")
            spans.append((start, end, seconds, keyword))
        if len(spans) == len(plan):
            check(term_ns - 1.5e9 <= spans[-1][1] <= ended_ns,
                  "the span open at SIGTERM ends when the program was asked to end")

        # Each span closes at the sample that opens the next one.
        for (_, end, _, _), (start, _, _, _) in zip(spans, spans[1:]):
            check(end == start, "a span ends where the next one starts")

        # The per-day totals: seconds per keyword, and per category of it.
        days = {local_day(s) for s, _, _, _ in spans} | {local_day(e) for _, e, _, _ in spans}
        if len(days) != 1:
            print(f"skip per-day totals: the run crossed midnight ({sorted(days)})")
        elif len(spans) == len(plan):
            day = days.pop()
            per_keyword, per_category = {}, {}
            for _, _, seconds, keyword in spans:
                per_keyword[keyword] = per_keyword.get(keyword, 0) + seconds
                for category in categories_of.get(ids[keyword], ()):
                    if category not in (0, 1):  # also fed by other spans
                        per_category[category] = per_category.get(category, 0) + seconds
            for keyword, seconds in per_keyword.items():
                got = keyword_days.get((ids[keyword], day))
                check(got == seconds, f"daily_keyword_reports books {seconds} s to {keyword} on {day} ({got})")
            check(per_category != {}, "the keywords belong to categories")
            for category, seconds in per_category.items():
                got = category_days.get((category, day))
                check(got == seconds,
                      f"daily_category_reports books {seconds} s to category {category} on {day} ({got})")

        # Started again on the same data and ended as a session ends, once
        # by `tamolu --quit` and once by the display going away: the span
        # open at the end is stored each time, ending then.
        def count_of(title):
            try:
                with sqlite3.connect(f"file:{db_path}?mode=ro", uri=True, timeout=5) as db:
                    return db.execute("SELECT count(*) FROM triggers WHERE title = ?",
                                      (title,)).fetchone()[0]
            except sqlite3.Error:
                return 0

        def quit_by_command():
            quitter = subprocess.run([TAMOLU, "--quit"], env=env, capture_output=True, text=True,
                                     timeout=30)
            check(quitter.returncode == 0, f"tamolu --quit reaches the instance ({quitter.stderr!r})")

        for end_name, end in [("--quit", quit_by_command), ("the display lost", desktop.xvfb.terminate)]:
            program = subprocess.Popen([TAMOLU], env=env, stdout=log, stderr=subprocess.STDOUT)
            notions, supports = count_of("Notion \u2013 Roadmap"), count_of("Support ticket 42")
            plain.send("activate notion")
            # The user's time on it, for a span of whole seconds; the
            # program reads the window in front when it starts.
            begun = time.monotonic()
            wait_for(lambda: time.monotonic() - begun >= MIN_SPAN, MIN_SPAN + 1, step=0.05)
            plain.send("activate support")
            # The Notion span stored says the new run's tracker books, and
            # that it has seen Support come to the front.
            if not check(wait_for(lambda: count_of("Notion \u2013 Roadmap") == notions + 1
                                  or program.poll() is not None, 60) and program.poll() is None,
                         f"{end_name}: the program started again records"):
                return
            begun = time.monotonic()
            wait_for(lambda: time.monotonic() - begun >= MIN_SPAN, MIN_SPAN + 1, step=0.05)
            end_ns = time.time_ns()
            end()
            try:
                program.wait(15)
            except subprocess.TimeoutExpired:
                check(False, f"{end_name}: the program ends within 15 s")
            with sqlite3.connect(f"file:{db_path}?mode=ro", uri=True, timeout=5) as db:
                last = db.execute("SELECT title, date_to FROM triggers WHERE executable_name = ? "
                                  "ORDER BY id DESC LIMIT 1", (plain_exe,)).fetchone()
            check(count_of("Support ticket 42") == supports + 1 and last[0] == "Support ticket 42"
                  and end_ns - 1.5e9 <= instant_ns(last[1]) <= time.time_ns(),
                  f"{end_name}: the span open at the end is stored, ending then ({last})")
    finally:
        for helper in helpers:
            helper.stop()
        if program and program.poll() is None:
            program.kill()
            program.wait()
        log.close()
        if e2e.failures:
            with open(log_path, errors="replace") as f:
                sys.stdout.write(f.read()[-4000:])
        e2e.stop_desktop(desktop, TAMOLU, keep_root=bool(e2e.failures))


if __name__ == "__main__":
    begun = time.monotonic()
    main()
    total = "failed" if e2e.failures else "passed"
    print(f"sensors_e2e {total}: {len(e2e.failures)} failure(s) in {time.monotonic() - begun:.1f} s")
    sys.exit(1 if e2e.failures else 0)
