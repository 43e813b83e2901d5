"""A year of activity as real use leaves it, for the benchmarks that open the
real window on it.

make_year(build, path) writes 1,000,000 spans of 31.536 s back to back,
ending now, with the queries bench's generator (BUILD/bench/queries_bench
--write-year): 70 % matched to keywords, 30 % uncategorized. It then marks
one span in five focused, as a day of real use does (the generator marks one
in twenty), uncategorized spans among them, and books their seconds to the
Focus totals. The program reads local days in UTC, as the year is written:
run it with TZ=UTC.
"""
import os
import sqlite3
import subprocess
import time

SPANS = 1_000_000
SPAN_MS = 31536


def make_year(build, path):
    start = int(time.time()) - SPANS * SPAN_MS // 1000
    subprocess.run([os.path.join(build, "bench", "queries_bench"), f"--write-year={path}",
                    f"--year-start={start}"], check=True)
    with sqlite3.connect(path) as db:
        db.executescript("""
            INSERT OR IGNORE INTO focused_triggers(trigger_id)
            SELECT id FROM triggers WHERE id % 20 IN (1, 9, 13);
            DELETE FROM daily_category_reports WHERE category_id = 1;
            INSERT INTO daily_category_reports(category_id, seconds, date_created)
            SELECT 1, COUNT(*) * 31, substr(t.date_from, 1, 10) FROM focused_triggers f
            JOIN triggers t ON t.id = f.trigger_id GROUP BY 3;
        """)
    # In the write-ahead log mode the program keeps its database in: a start
    # on a file in another mode converts it first, which only a user's very
    # first start ever does (about 100 ms at a year).
    db = sqlite3.connect(path)
    try:
        db.execute("PRAGMA journal_mode=WAL")
    finally:
        db.close()
    return start


def shares(path):
    """(spans, uncategorized, focused) of the file, for the report."""
    with sqlite3.connect(path) as db:
        return tuple(db.execute(f"SELECT COUNT(*) FROM {table}").fetchone()[0]
                     for table in ("triggers", "uncategorized_triggers", "focused_triggers"))
