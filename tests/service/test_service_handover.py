#!/usr/bin/python3
"""tolvanesvc -e and the desktop program: a stand-in process (a copy of sleep
placed as the desktop program beside the service, which never asks for the
link, as an older build) takes the simulated UPS's port from the service once
it has run for the wait, and gives it back; processes that are only named like
it take nothing; a stop request while online ends the service cleanly; what
the desktop program changed in the settings file and the schedule while it
ran is what the service uses after it."""
import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from servicerig import DesktopStandIn, LogindBus, ServiceRoot, Ups, wait_for, write_config

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"

# The stand-in never asks for the link, as a desktop program of an older
# build: the service lets go of it once it has run for ten seconds (looking
# every 250 ms meanwhile). It looks for its end once a second.
HAND_OVER_SECONDS = 11.0
TAKE_BACK_SECONDS = 2.0
# How long "nothing happens" is watched for: more than one look for the
# desktop program and more than one poll interval of the link (1.5 s), so a
# link that is started again, or that goes on polling, shows within it.
QUIET_SECONDS = 1.8


class HandOver(unittest.TestCase):
    def setUp(self):
        self.root = ServiceRoot(PROGRAM)
        self.ups = Ups(self.root.dir)
        self.desktop = None
        self.configure(self.ups)

    def tearDown(self):
        if self.desktop:
            self.desktop.end()
        self.root.stop(signal.SIGKILL, 5)
        self.ups.stop()
        self.root.remove()

    def configure(self, ups):
        write_config(self.root.config, {"ups": {"commType": 1, "comPort": ups.link, "baudRate": 2400,
                                                "saveCycle": 1}})

    def online(self, ups, seconds=8.0):
        """The service holds ups's port and polls it."""
        since = time.monotonic()
        return wait_for(lambda: self.root.holds(ups.device) and "Q1" in ups.commands(since), seconds)

    def released(self, ups):
        """Seconds until the service let go of ups's port (None: it did not)."""
        start = time.monotonic()
        if not wait_for(lambda: not self.root.holds(ups.device), HAND_OVER_SECONDS + 3):
            return None
        return time.monotonic() - start

    def test_port_goes_to_the_desktop_program_and_back(self):
        self.root.start()
        self.assertTrue(self.online(self.ups), self.root.read_output())

        self.desktop = DesktopStandIn(self.root.dir)
        # Watched on until the wait is over.
        time.sleep(HAND_OVER_SECONDS - 4)
        self.assertTrue(self.root.holds(self.ups.device))
        took = self.released(self.ups)
        self.assertIsNotNone(took, "the port was not released")
        self.assertLess(took, 5)
        # Nothing more goes to the UPS while the desktop program runs: there
        # is no event to wait for, only a stretch of time to watch.
        quiet_from = time.monotonic() + 0.2
        time.sleep(QUIET_SECONDS)
        self.assertEqual(self.ups.commands(quiet_from), [])
        self.assertIsNone(self.root.proc.poll())

        self.desktop.end()
        started = time.monotonic()
        self.assertTrue(wait_for(lambda: self.root.holds(self.ups.device), TAKE_BACK_SECONDS + 3))
        self.assertLess(time.monotonic() - started, TAKE_BACK_SECONDS)
        self.assertTrue(self.online(self.ups))

    def test_no_port_while_the_desktop_program_runs_at_start(self):
        self.desktop = DesktopStandIn(self.root.dir)
        self.root.start()
        self.assertTrue(wait_for(self.root.tables_ready, 10))
        # Nothing to wait for: the port must stay untouched for a while.
        time.sleep(QUIET_SECONDS)
        self.assertFalse(self.root.holds(self.ups.device))
        self.assertEqual(self.ups.commands(), [])

        self.desktop.end()
        self.assertTrue(self.online(self.ups), self.root.read_output())

    def test_processes_only_named_like_the_desktop_program_take_nothing(self):
        """During a mains-failure countdown, the desktop program's own file run
        by another account and another file of this account named like it:
        the service keeps polling and powers off on time."""
        if os.geteuid() != 0:
            self.skipTest("another account needs root to start")
        logind = LogindBus(self.root.dir)
        self.addCleanup(logind.stop)
        self.root.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = logind.address
        # 30 % capacity below a 50 % threshold: a ten-second countdown.
        self.ups.set(bp=300)
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400, "saveCycle": 1},
            "shutdown": {"enable": True, "mainFaultTime": 1, "battLowTime": 1, "mainFaultCapacity": 50,
                         "UPSOff": False, "execEnable": False, "osOff": True}})
        self.root.start()
        self.assertTrue(self.online(self.ups), self.root.read_output())
        os.chmod(self.root.dir, 0o755)  # nobody may run the folder's wendra

        failed = time.monotonic()
        self.ups.set(status="10001000")
        self.assertTrue(wait_for(lambda: self.root.count("alarm", "where alarm = 2") == 1, 5))
        other = tempfile.mkdtemp(prefix="not-wendra-")
        self.addCleanup(shutil.rmtree, other, True)
        shutil.copy2("/bin/sleep", os.path.join(other, "wendra"))
        impostors = [DesktopStandIn(self.root.dir, account="nobody"),
                     subprocess.Popen([os.path.join(other, "wendra"), "600"])]
        started = time.monotonic()
        try:
            self.assertTrue(wait_for(lambda: "PowerOff False" in logind.calls(), 14), self.root.read_output())
            self.assertLess(time.monotonic() - failed, 13)
            # Polled all the while: the port held and status queries answered
            # after the impostors appeared.
            self.assertTrue(self.root.holds(self.ups.device))
            answered = [t for t, kind, text in self.ups.entries() if kind == "reply" and text.startswith("(")]
            self.assertGreater(sum(1 for t in answered if t > started + 1.5), 2)
        finally:
            impostors[0].end()
            impostors[1].terminate()
            impostors[1].wait()
        self.assertEqual(self.root.read_output().count("named like the desktop program"), 1,
                         self.root.read_output())

    def test_stop_request_while_online(self):
        self.root.start()
        self.assertTrue(self.online(self.ups))
        self.assertTrue(wait_for(lambda: self.root.count("device_data") >= 2, 5))
        alarms = self.root.query("select id, alarm from alarm")
        self.assertIsNotNone(alarms)

        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.root.read_output())
        self.assertFalse(self.root.holds(self.ups.device))
        self.assertEqual(self.root.query("select id, alarm from alarm"), alarms)
        # The UPS hears nothing more (no event to wait for: a short look).
        after = time.monotonic()
        time.sleep(0.5)
        self.assertEqual(self.ups.commands(after), [])

    def test_changes_made_while_the_desktop_program_ran(self):
        other = Ups(self.root.dir, "ttyOther")
        try:
            self.root.start()
            self.assertTrue(self.online(self.ups))
            self.desktop = DesktopStandIn(self.root.dir)
            self.assertIsNotNone(self.released(self.ups))

            # What the desktop program saves meanwhile: another port, and a
            # ten-second self-test a few seconds after it will have ended.
            self.configure(other)
            due = (datetime.datetime.now() + datetime.timedelta(seconds=5)).strftime("%H:%M:%S")
            self.root.execute("insert into schedule_task(cycle, time, action, enable) values(1, ?, 0, 1)", (due,))
            self.desktop.end()
            ended = time.monotonic()

            self.assertTrue(self.online(other), self.root.read_output())
            self.assertFalse(self.root.holds(self.ups.device))
            self.assertTrue(wait_for(lambda: "T" in other.commands(ended), 8), other.commands(ended))
            self.assertNotIn("T", self.ups.commands())
        finally:
            other.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
