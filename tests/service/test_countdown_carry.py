#!/usr/bin/python3
"""The shutdown countdown across takes of the UPS link, as users meet them:
the real service program, the UPS simulator, the alarm rows it stored before
and the hand-over state it left. A countdown goes on only where the program
that held the link was running it in this boot, timed on the boot clock
whatever the wall clock says; anything else starts as a fresh start does.

    test_countdown_carry.py TOLVANESVC [LINKASKER]

Each case waits through a countdown of one minute, the shortest the settings
allow, and needs nothing of the others: they run side by side.
"""
import concurrent.futures
import datetime
import os
import signal
import subprocess
import sys
import time
import traceback
import unittest

from servicerig import DesktopStandIn, LogindBus, PrivateMounts, ServiceRoot, Ups, wait_for, write_config

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"
# The stand-in desktop program that asks for the link.
ASKER = sys.argv.pop(1) if len(sys.argv) > 1 else "build/tests/bin/linkasker"

FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
MAINS_FAULT, MAINS_NORMAL, BATT_LOW = 2, 3, 4
MAINS_FAILED = "10001000"
ON_MAINS_BATTERY_LOW = "01001000"
# A countdown that must not run is watched for longer than one of a minute.
WATCH_SECONDS = 63
# Where a countdown of one minute ends, in seconds after the failure.
END_EARLIEST, END_LATEST = 57.0, 63.0


class Skip(Exception):
    pass


def stamp(moment):
    """A time as the alarm table stores it (local time, whole seconds)."""
    return moment.strftime("%Y-%m-%d %H:%M:%S")


class Case:
    """One program folder with the service, the simulated UPS and logind.
    Times are time.monotonic(), the clock of the simulator's log."""

    def __init__(self, shutdown=None):
        self.root = ServiceRoot(PROGRAM)
        self.ups = Ups(self.root.dir)
        self.logind = LogindBus(self.root.dir)
        self.root.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = self.logind.address
        settings = {"enable": True, "mainFaultTime": 1, "battLowTime": 1, "mainFaultCapacity": 0, "UPSOff": True,
                    "UPSOffTime": 1, "execEnable": False, "osOff": True}
        settings.update(shutdown or {})
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400, "saveCycle": 1},
            "shutdown": settings})
        self.state = os.path.join(self.root.dir, "data", "handover.dat")
        self.timings = []
        self.problems = []
        self.mounts = None

    def close(self):
        self.root.stop(signal.SIGKILL, 5)
        if self.mounts:
            self.mounts.end()
        self.logind.stop()
        self.ups.stop()
        self.root.remove()

    def expect(self, ok, problem):
        if not ok:
            self.problems.append(problem)
        return ok

    def note(self, what, seconds):
        self.timings.append("%s: %s" % (what, "none" if seconds is None else "%.1f s" % seconds))

    def diagnosis(self):
        return "service output:\n%s\nalarm rows: %s\nUPS commands: %s\nlogind: %s" % (
            self.root.read_output()[-4000:], self.root.query("select dateTime, alarm from alarm"),
            " ".join(self.ups.commands()[-30:]), self.logind.calls()[-500:])

    def status_replies(self, since):
        return [(t, text) for t, kind, text in self.ups.entries() if kind == "reply" and text.startswith("(")
                and t >= since]

    def first_status(self, since, mains_failed=None, seconds=10):
        """The time of the first status reply since `since` (with the mains
        bit as asked), None when none came in time."""
        def found():
            for t, text in self.status_replies(since):
                if mains_failed is None or (text.split()[-1][0] == "1") == mains_failed:
                    return t
            return None
        return wait_for(found, seconds)

    def takes_link(self, seconds=15):
        """The service holds the port and has had two status replies since."""
        if not wait_for(lambda: self.root.holds(self.ups.device), seconds):
            return False
        since = time.monotonic()
        return bool(wait_for(lambda: len(self.status_replies(since)) >= 2, seconds))

    def start_and_fail(self):
        """Starts the service, lets it take the link and fails the mains: the
        time of the first status reply that reports the failure."""
        self.root.start()
        if not self.takes_link():
            raise RuntimeError("the service did not take the link")
        set_at = time.monotonic()
        self.ups.set(status=MAINS_FAILED)
        failed = self.first_status(set_at, mains_failed=True)
        if failed is None:
            raise RuntimeError("the mains failure was not reported")
        return failed

    def power_off(self, until):
        """When logind was asked to power off, waiting until `until`."""
        if wait_for(lambda: "PowerOff False" in self.logind.calls(), max(0.0, until - time.monotonic()), 0.02):
            return time.monotonic()
        return None

    def ups_offs(self, since):
        return [t for t, kind, text in self.ups.entries() if kind == "cmd" and text.startswith("S") and t >= since]

    def full_countdown(self, failed, what):
        """A countdown of the whole minute from `failed`: the UPS-off command
        at 10 and at 2 s left, the power-off at its end."""
        powered = self.power_off(failed + END_LATEST + 3)
        self.note(what, None if powered is None else powered - failed)
        self.expect(powered is not None and END_EARLIEST <= powered - failed <= END_LATEST,
                    "%s: power-off not at the end of the minute" % what)
        offs = [round(t - failed, 1) for t in self.ups_offs(failed)]
        self.expect(len(offs) == 2 and 48 <= offs[0] <= 51.5 and 56 <= offs[1] <= 59.5,
                    "%s: UPS-off commands at %s s, not once at 10 and once at 2 s left" % (what, offs))

    def stop_and_store(self, rows):
        """Stops the service and stores alarm rows (code, time)."""
        self.root.stop(signal.SIGTERM)
        for code, moment in rows:
            self.root.execute("insert into alarm(dateTime, alarm) values(?, ?)", (stamp(moment), code))


def ended_failure(case, age):
    """The UPS on mains and recharging after an outage that ended `age`
    seconds ago: neither a start nor a hand-over starts a countdown."""
    case.ups.set(status=ON_MAINS_BATTERY_LOW)
    case.root.start()
    if not (wait_for(case.root.tables_ready, 10) and case.takes_link()):
        raise RuntimeError("the service did not take the link")
    now = datetime.datetime.now()
    case.stop_and_store([(MAINS_FAULT, now - datetime.timedelta(seconds=age)),
                         (MAINS_NORMAL, now - datetime.timedelta(seconds=age - 120))])

    started = time.monotonic()
    case.root.start()
    first = case.first_status(started, seconds=15)
    if first is None:
        raise RuntimeError("no status reply after the start")
    case.expect(case.takes_link(), "the service did not take the link again")
    desktop = DesktopStandIn(case.root.dir, asker=ASKER)
    try:
        case.expect(wait_for(lambda: not case.root.holds(case.ups.device), 5), "the link was not handed over")
    finally:
        desktop.end()
    back = time.monotonic()
    case.expect(case.takes_link(), "the service did not take the link back")
    powered = case.power_off(first + WATCH_SECONDS)
    case.note("power-off after the first status", None if powered is None else powered - first)
    case.note("take-back after the first status", back - first)
    case.expect(powered is None, "powered off on mains")
    case.expect(case.ups_offs(started) == [], "UPS-off commands on mains")


def cold_start(case, with_state):
    """The machine starts on battery after an earlier countdown switched it
    off an hour ago: a full countdown, with the state of that earlier boot
    or without any."""
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    probe = subprocess.run(["unshare", "--time", "--boottime", "0", "--fork", "true"], capture_output=True)
    if os.geteuid() != 0 or probe.returncode != 0 or uptime < 10:
        raise Skip("needs root and time namespaces: the boot time of the program is set through one")

    # The earlier boot: the mains fails, the countdown runs, the machine goes down.
    if with_state:
        boot_id = os.path.join(case.root.dir, "earlier-boot-id")
        with open(boot_id, "w") as f:
            f.write("0b5e0b5e-0b5e-40b5-8b5e-0b5e0b5e0b5e\n")
        case.mounts = PrivateMounts("mount --bind %s /proc/sys/kernel/random/boot_id" % boot_id)
        if not case.mounts.ready:
            raise Skip("no mount namespace can be made here: %s" % case.mounts.failure())
        case.root.launcher = case.mounts.launcher
    case.ups.set(status=MAINS_FAILED)
    case.root.start()
    if not wait_for(lambda: case.root.count("alarm", "where alarm = ?", (MAINS_FAULT,)) == 1, 15):
        raise RuntimeError("the mains failure was not stored")
    # The countdown has started (and is kept in the hand-over state).
    wait_for(lambda: "shutdown countdown starts" in case.root.read_output(), 5)
    case.root.stop(signal.SIGKILL)
    if not with_state and os.path.exists(case.state):
        os.remove(case.state)
    an_hour_ago = datetime.datetime.now() - datetime.timedelta(hours=1)
    case.root.execute("update alarm set dateTime = ? where alarm = ?", (stamp(an_hour_ago), MAINS_FAULT))

    # This boot, five seconds old; the mains still down.
    offset = -int(uptime - 5)
    case.root.launcher = ["unshare", "--time", "--boottime", str(offset), "--fork", "--kill-child", "--"]
    started = time.monotonic()
    case.root.start()
    failed = case.first_status(started, mains_failed=True, seconds=15)
    if not case.expect(failed is not None, "no status reply after the start"):
        return
    case.full_countdown(failed, "power-off after the first status")


def clock_step(case, shift):
    """The service restarted mid-countdown with its wall clock `shift`
    seconds off (an NTP step): the power-off one minute after the failure."""
    if not os.path.exists(FAKETIME):
        raise Skip("libfaketime is not installed")
    failed = case.start_and_fail()
    time.sleep(max(0.0, failed + 20 - time.monotonic()))
    case.root.stop(signal.SIGKILL)
    case.root.extra_env.update(LD_PRELOAD=FAKETIME, FAKETIME="%+d" % shift, FAKETIME_DONT_FAKE_MONOTONIC="1")
    case.root.start()
    case.full_countdown(failed, "power-off after the failure")


def capacity_unknown_after_take(case):
    """A take during a countdown, the battery full, the capacity threshold at
    50 %: the first status reply after the take comes before any capacity
    reply, and a capacity reply came just before the link was let go. The
    countdown is not cut to 10 s."""
    case.ups.set(bp=1000)
    failed = case.start_and_fail()

    # A capacity reply and no status reply after it, then the hand-over.
    muted = time.monotonic()
    case.ups.request(cmd="mute", commands=["Q1"])
    wait_for(lambda: any(kind == "reply" and text == "#1000" and t > muted
                         for t, kind, text in case.ups.entries()), 5)
    desktop = DesktopStandIn(case.root.dir, asker=ASKER)
    try:
        case.expect(wait_for(lambda: not case.root.holds(case.ups.device), 5), "the link was not handed over")
        # After the take, status replies come and capacity replies do not.
        case.ups.request(cmd="mute", commands=["BP"])
    finally:
        desktop.end()
    back = time.monotonic()
    taken = case.first_status(back, seconds=10)
    case.expect(taken is not None, "the service did not take the link back")
    case.note("first status after the take", None if taken is None else taken - failed)
    # A tick has passed after the status replies that came before any
    # capacity reply; then the capacity replies come again (the UPS-off
    # commands go out without a poll's wait for a reply that does not come).
    wait_for(lambda: len(case.status_replies(back)) >= 2, 10)
    case.ups.request(cmd="mute", commands=[])
    case.full_countdown(failed, "power-off after the failure")


CASES = [
    ("on mains, battery low, the failure ended days ago", ended_failure, (3 * 86400,)),
    ("on mains, battery low, the failure ended minutes ago", ended_failure, (600,)),
    ("cold start, the hand-over state of the earlier boot", cold_start, (True,)),
    ("cold start, no hand-over state", cold_start, (False,)),
    ("restarted with the wall clock 180 s behind", clock_step, (-180,)),
    ("restarted with the wall clock 180 s ahead", clock_step, (180,)),
    ("capacity unknown after a take", capacity_unknown_after_take, ()),
]


def run(case_function, arguments, shutdown=None):
    """(timings, problems, diagnosis, skipped) of one case."""
    case = Case(shutdown)
    try:
        case_function(case, *arguments)
        return case.timings, case.problems, case.diagnosis() if case.problems else "", None
    except Skip as reason:
        return [], [], "", str(reason)
    except Exception:
        return case.timings, case.problems + [traceback.format_exc()], case.diagnosis(), None
    finally:
        case.close()


class CountdownAcrossTakes(unittest.TestCase):
    def test_cases_side_by_side(self):
        with concurrent.futures.ThreadPoolExecutor(len(CASES)) as pool:
            futures = [(name, pool.submit(run, function, arguments,
                                          {"mainFaultCapacity": 50} if function is capacity_unknown_after_take
                                          else None))
                       for name, function, arguments in CASES]
        for name, future in futures:
            timings, problems, diagnosis, skipped = future.result()
            print("%s: %s" % (name, "skipped (%s)" % skipped if skipped else "; ".join(timings)), flush=True)
            with self.subTest(name):
                self.assertEqual(problems, [], diagnosis)


if __name__ == "__main__":
    unittest.main(verbosity=2)
