#!/usr/bin/python3
"""What the service program costs while it watches a UPS.

    bench_service.py [--program build/bin/tolvanesvc] [--seconds 120] [--settle 10] [--preload-libraries]

Runs tolvanesvc -e from a data root of its own against the simulated UPS
(tests/fixtures/upssim.py) paced as a 2400 baud line, lets it settle, then
measures two equal periods (a minute each by default): the CPU time of all its
threads per UPS command and as a share of one core, and its memory at the end
of each period. Targets: under 0.3 % of one core, under 16 MiB PSS, and no
growth from the first period to the second. Exits with 1 when a target is
missed.

PSS moves with the other processes that map the same libraries, so growth is
judged on the service's private dirty memory (heap, stacks, written pages).
For scale, the script also reports what one wakeup a second costs on this
machine (an idle process that sleeps in one-second steps, measured alongside):
on a virtual machine where a wakeup costs a millisecond, the same service
costs several times what it costs on hardware.

The service opens libcurl and libxlsxwriter only when it first sends a mail or
writes a workbook. --preload-libraries loads both at start (LD_PRELOAD), as
linking them normally would: the difference between the two runs is what
linking them costs the service at rest.
"""
import argparse
import glob
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "service"))

from servicerig import ServiceRoot, Ups, wait_for, write_config  # noqa: E402

CPU_TARGET_PERCENT = 0.3
PSS_TARGET_KIB = 16 * 1024
# Page-sized noise is not growth.
GROWTH_TOLERANCE_KIB = 64
BYTE_MS_2400_BAUD = 10 * 1000.0 / 2400  # start, 8 data and stop bit
RUN_TIME_LIBRARIES = ("libcurl.so.4", "libxlsxwriter.so.4")


def cpu_seconds(pid):
    """Run time of every thread of pid so far, from the scheduler's books."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


def memory_kib(pid):
    """PSS, private dirty memory (heap, stacks, written pages) and all private
    memory (USS: also the pages of files that no other process maps) of pid, in KiB."""
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                values[parts[0][:-1]] = int(parts[1])
    private_dirty = values.get("Private_Dirty", 0)
    return values.get("Pss", -1), private_dirty, private_dirty + values.get("Private_Clean", 0)


def maps_contain(pid, name):
    with open("/proc/%d/maps" % pid) as f:
        return name.split(".so")[0] + ".so" in f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "bin", "tolvanesvc"))
    parser.add_argument("--seconds", type=float, default=120.0, help="both periods together")
    parser.add_argument("--settle", type=float, default=10.0, help="seconds before the first period")
    parser.add_argument("--preload-libraries", action="store_true",
                        help="load %s at start, as linking them would" % " and ".join(RUN_TIME_LIBRARIES))
    args = parser.parse_args()

    root = ServiceRoot(os.path.abspath(args.program))
    if args.preload_libraries:
        root.extra_env["LD_PRELOAD"] = " ".join(RUN_TIME_LIBRARIES)
    ups = Ups(root.dir)
    reference = subprocess.Popen([sys.executable, "-c", "import time\nwhile True:\n    time.sleep(1)"])
    try:
        ups.request(cmd="pace", byteTime=BYTE_MS_2400_BAUD)
        write_config(root.config, {"ups": {"commType": 1, "comPort": ups.link, "baudRate": 2400}})
        proc = root.start()
        if not wait_for(lambda: "Q1" in ups.commands(), 15):
            print("the service did not poll the UPS:\n" + root.read_output())
            return 1
        time.sleep(args.settle)

        period = args.seconds / 2
        marks = []
        for _ in range(3):
            marks.append((time.monotonic(), cpu_seconds(proc.pid), len(ups.commands()),
                          memory_kib(proc.pid), cpu_seconds(reference.pid)))
            if len(marks) < 3:
                time.sleep(period)
        if proc.poll() is not None:
            print("the service ended early:\n" + root.read_output())
            return 1

        ok = True
        print("tolvanesvc against a UPS at 2400 baud, two periods of %.0f s, %s"
              % (period, "mail and workbook libraries loaded at start" if args.preload_libraries
                 else "mail and workbook libraries not loaded (opened on first use)"))
        print("  mapped at the end: %s" % ", ".join(
            "%s %s" % (name, "yes" if maps_contain(proc.pid, name) else "no") for name in RUN_TIME_LIBRARIES))
        for index in (1, 2):
            (t0, cpu0, cmd0, _, ref0), (t1, cpu1, cmd1, (pss, private, uss), ref1) = marks[index - 1], marks[index]
            commands = cmd1 - cmd0
            cpu = cpu1 - cpu0
            share = 100.0 * cpu / (t1 - t0)
            per_command = 1e6 * cpu / commands if commands else float("nan")
            print("  period %d: %d UPS commands, %.1f ms CPU, %.0f us per command, %.3f %% of one core; "
                  "PSS %.2f MiB, private dirty %.2f MiB, USS %.2f MiB"
                  % (index, commands, 1000 * cpu, per_command, share, pss / 1024.0, private / 1024.0, uss / 1024.0))
            print("            for scale: one wakeup a second costs %.3f %% of one core here"
                  % (100.0 * (ref1 - ref0) / (t1 - t0)))
            if commands == 0 or share >= CPU_TARGET_PERCENT or pss >= PSS_TARGET_KIB:
                ok = False
        growth = marks[2][3][1] - marks[1][3][1]
        print("  growth of private dirty memory from the first period to the second: %+d KiB" % growth)
        if growth > GROWTH_TOLERANCE_KIB:
            ok = False
        print("targets (under %.1f %% of one core, under %d MiB PSS, no growth): %s"
              % (CPU_TARGET_PERCENT, PSS_TARGET_KIB // 1024, "met" if ok else "MISSED"))
        return 0 if ok else 1
    finally:
        reference.kill()
        reference.wait()
        root.remove()
        ups.stop()


if __name__ == "__main__":
    sys.exit(main())
