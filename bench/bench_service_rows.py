#!/usr/bin/python3
"""What a large readings table costs the service program.

    bench_service_rows.py [--program build/bin/tolvanesvc] [--rows 1000100] [--seconds 60] [--settle 10]

Runs tolvanesvc -e twice, each from a data root of its own, against the
simulated UPS (tests/fixtures/upssim.py) paced as a 2400 baud line, with a
save cycle of 1 s: once on an empty database and once on one whose
device_data table already holds --rows rows (all younger than five years, so
past 1,000,000 rows every stored reading runs the pruning delete and nothing
goes). For each it measures, after the settle time, the CPU time of all the
service's threads as a share of one core, the readings it stored and the
longest gap between two UPS commands. Target: the large table costs at most
twice the CPU of the empty one. Exits with 1 when it is missed.
"""
import argparse
import os
import sqlite3
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "service"))

from bench_service import BYTE_MS_2400_BAUD, cpu_seconds  # noqa: E402
from servicerig import ServiceRoot, Ups, wait_for, write_config  # noqa: E402

MAX_RATIO = 2.0


def fill(root, rows):
    """Fills device_data of the schema the program made with `rows` rows, one
    every 30 s back from now. The pruning trigger is left out while filling
    (a build whose trigger counts the table would count at every row) and
    the program puts it back when it starts."""
    proc = root.start()
    if not wait_for(root.tables_ready, 15):
        raise RuntimeError("the service made no database:\n" + root.read_output())
    root.stop()
    if proc.returncode not in (0, None):
        raise RuntimeError("the service ended with %s:\n%s" % (proc.returncode, root.read_output()))
    with sqlite3.connect(root.db) as conn:
        conn.execute("drop trigger if exists device_data_trigger")
        conn.execute(
            "with recursive n(i) as (select 1 union all select i + 1 from n limit ?) "
            "insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
            "select datetime('now', 'localtime', '-' || (i * 30) || ' seconds'), 230.0, 229.5, i % 101, "
            "50.0, 13.5, 24.0 from n", (rows,))


def longest_gap(ups, since):
    times = [when for when, kind, _ in ups.entries() if kind == "cmd" and when >= since]
    return max((b - a for a, b in zip(times, times[1:])), default=float("nan"))


def run(program, rows, seconds, settle):
    root = ServiceRoot(program)
    ups = Ups(root.dir)
    try:
        ups.request(cmd="pace", byteTime=BYTE_MS_2400_BAUD)
        write_config(root.config, {"ups": {"commType": 1, "comPort": ups.link, "baudRate": 2400, "saveCycle": 1}})
        if rows:
            fill(root, rows)
        start_rows = root.count("device_data")
        proc = root.start()
        if not wait_for(lambda: root.count("device_data") > start_rows + 2, 30):
            raise RuntimeError("the service stored no readings:\n" + root.read_output())
        time.sleep(settle)
        t0, cpu0, rows0 = time.monotonic(), cpu_seconds(proc.pid), root.count("device_data")
        time.sleep(seconds)
        t1, cpu1, rows1 = time.monotonic(), cpu_seconds(proc.pid), root.count("device_data")
        if proc.poll() is not None:
            raise RuntimeError("the service ended early:\n" + root.read_output())
        share = 100.0 * (cpu1 - cpu0) / (t1 - t0)
        gap = longest_gap(ups, t0)
        print("  %9d rows at the start: %.3f %% of one core, %d readings stored in %.0f s, "
              "longest gap between UPS commands %.0f ms, %d rows at the end"
              % (start_rows, share, rows1 - rows0, t1 - t0, 1000 * gap, rows1))
        sys.stdout.flush()
        return share
    finally:
        root.remove()
        ups.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "bin", "tolvanesvc"))
    parser.add_argument("--rows", type=int, default=1000100)
    parser.add_argument("--seconds", type=float, default=60.0, help="measured period of each run")
    parser.add_argument("--settle", type=float, default=10.0, help="seconds before the measured period")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    print("tolvanesvc with a 1 s save cycle against a UPS at 2400 baud, %.0f s each" % args.seconds)
    empty = run(program, 0, args.seconds, args.settle)
    large = run(program, args.rows, args.seconds, args.settle)
    ratio = large / empty if empty > 0 else float("inf")
    print("CPU with %d rows / CPU with an empty table: %.2f (target at most %.1f): %s"
          % (args.rows, ratio, MAX_RATIO, "met" if ratio <= MAX_RATIO else "MISSED"))
    return 0 if ratio <= MAX_RATIO else 1


if __name__ == "__main__":
    sys.exit(main())
