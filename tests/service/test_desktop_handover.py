#!/usr/bin/python3
"""Both programs in one program folder, as users run them: the service always
on, the real desktop program started, ended and killed beside it, the UPS
simulator on the line and a real SMTP server for the alarm mails. The program
that takes the UPS link goes on from what the other one stored: no alarm row
or mail twice, no "Communication established" for a hand-over, the shutdown
countdown of a mains failure on time across a killed desktop program, and a
noisy status reply is no lost link.

    test_desktop_handover.py TOLVANESVC WENDRA [TestClass]
"""
import base64
import datetime
import os
import signal
import sys
import time
import unittest

from servicerig import DesktopProgram, LogindBus, wait_for, with_peers, write_config

SERVICE = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"
DESKTOP = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/wendra"

# Alarm codes of the alarm table.
COMM_LOST, COMM_NORMAL, MAINS_FAULT, MAINS_NORMAL, BUZZER_ON, BUZZER_OFF = 0, 1, 2, 3, 16, 17

# A Q1 reply one byte short (46 bytes with the CR): the load lost a digit.
SHORT_STATUS = "(230.0 230.0 230.0 25 50.0 27.0 30.0 00001000"


class BothPrograms(unittest.TestCase):
    def shutdown_settings(self):
        return {"enable": False}

    def setUp(self):
        with_peers(self, SERVICE, desktop=DESKTOP, smtp=[])
        self.logind = LogindBus(self.root.dir)
        self.addCleanup(self.logind.stop)
        self.root.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = self.logind.address
        self.desktop = DesktopProgram(self.root, {"DBUS_SYSTEM_BUS_ADDRESS": self.logind.address})
        self.addCleanup(self.desktop.end, signal.SIGKILL)
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400, "saveCycle": 1},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": self.smtp.port,
                      "userName": "Tolvane", "userAddr": "ups@example.com", "encrypt": 0},
            "shutdown": self.shutdown_settings(),
        })
        self.root.start()
        self.assertTrue(wait_for(self.root.tables_ready, 10), self.diagnosis())
        self.root.execute("insert into email_user(user) values(?)", ("operator@example.com",))
        self.assertTrue(self.takes_link(self.root), self.diagnosis())

    def diagnosis(self):
        desktop = self.desktop.log() if os.path.isdir(os.path.join(self.root.dir, "log")) else ""
        return "service output:\n%s\ndesktop log:\n%s\nalarm rows: %s\nmails: %s\nUPS commands: %s" % (
            self.root.read_output(), desktop[-6000:], self.root.query("select dateTime, alarm from alarm"),
            self.mail_texts(), " ".join(self.ups.commands()[-40:]))

    def status_replies(self, since):
        return [(t, text) for t, kind, text in self.ups.entries() if kind == "reply" and text.startswith("(")
                and t >= since]

    def takes_link(self, program, seconds=15):
        """program holds the UPS's port and has had two status replies since."""
        if not wait_for(lambda: program.holds(self.ups.device), seconds):
            return False
        since = time.monotonic()
        return wait_for(lambda: program.holds(self.ups.device) and len(self.status_replies(since)) >= 2, seconds)

    def rows(self, code):
        return self.root.count("alarm", "where alarm = ?", (code,))

    def mail_texts(self):
        return [base64.b64decode(m["body"]).decode(errors="replace").split("\r\n")[0] for m in self.smtp.mails()
                if m["subject"] == "UPS Alarm"]


class AlarmsAcrossHandOvers(BothPrograms):
    def test_mains_failure_across_three_starts_and_ends_of_the_desktop_program(self):
        # The buzzer sounds while the mains is down.
        self.ups.set(status="10001001")
        conditions = ["Input voltage fault", "Buzzer open"]
        self.assertTrue(wait_for(lambda: all(t in self.mail_texts() for t in conditions), 10), self.diagnosis())

        for start in range(3):
            self.desktop.start()
            self.assertTrue(self.takes_link(self.desktop), self.diagnosis())
            if start == 1:
                # The mains comes back while the desktop program holds the link.
                self.ups.set(status="00001000")
                ends = ["Input voltage returns to normal", "Buzzer silent"]
                self.assertTrue(wait_for(lambda: all(t in self.mail_texts() for t in ends), 10), self.diagnosis())
            self.desktop.end()
            self.assertTrue(self.takes_link(self.root), self.diagnosis())

        counts = {code: self.rows(code) for code in (MAINS_FAULT, BUZZER_ON, MAINS_NORMAL, BUZZER_OFF)}
        self.assertEqual(counts, {MAINS_FAULT: 1, BUZZER_ON: 1, MAINS_NORMAL: 1, BUZZER_OFF: 1}, self.diagnosis())
        self.assertEqual(self.rows(COMM_LOST), 0, self.diagnosis())
        self.assertEqual(self.rows(COMM_NORMAL), 1, self.diagnosis())
        texts = self.mail_texts()
        for text in ["Input voltage fault", "Buzzer open", "Input voltage returns to normal", "Buzzer silent",
                     "Communication established"]:
            self.assertEqual(texts.count(text), 1, self.diagnosis())
        self.assertNotIn("Communication lost", texts)

    def test_short_status_replies_for_four_seconds_are_no_lost_link(self):
        self.desktop.start()
        self.assertTrue(self.takes_link(self.desktop), self.diagnosis())
        established = self.rows(COMM_NORMAL)

        self.ups.request(cmd="reply", command="Q1", text=SHORT_STATUS + "\r")
        shortened = time.monotonic()
        short = lambda: [t for t, kind, text in self.ups.entries() if kind == "reply" and text == SHORT_STATUS]
        self.assertTrue(wait_for(lambda: len(short()) >= 3 and time.monotonic() - shortened >= 4, 10),
                        self.diagnosis())
        self.ups.request(cmd="reply", command="Q1", text=None)
        self.assertTrue(self.takes_link(self.desktop), self.diagnosis())

        self.assertEqual(self.rows(COMM_LOST), 0, self.diagnosis())
        self.assertEqual(self.rows(COMM_NORMAL), established, self.diagnosis())
        self.assertIsNone(self.desktop.proc.poll())


class CountdownAcrossAKill(BothPrograms):
    def shutdown_settings(self):
        # One minute, the shortest the settings allow; the UPS output off one
        # minute after its command; then the command file and the power-off.
        self.marker = os.path.join(self.root.dir, "command-file-ran")
        script = os.path.join(self.root.dir, "on-shutdown.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\necho ran >> '%s'\n" % self.marker)
        os.chmod(script, 0o700)
        return {"enable": True, "mainFaultTime": 1, "battLowTime": 1, "mainFaultCapacity": 0, "UPSOff": True,
                "UPSOffTime": 1, "execEnable": True, "execTime": 0, "execFile": script, "osOff": True}

    def test_desktop_program_killed_45_seconds_into_the_countdown(self):
        self.desktop.start()
        self.assertTrue(self.takes_link(self.desktop), self.diagnosis())
        set_at = time.monotonic()
        self.ups.set(status="10001000")
        failures = lambda: [t for t, text in self.status_replies(set_at) if text.split()[-1].startswith("1")]
        self.assertTrue(wait_for(lambda: failures() and self.rows(MAINS_FAULT) == 1, 5), self.diagnosis())
        failed = failures()[0]

        time.sleep(max(0.0, failed + 45 - time.monotonic()))
        self.desktop.end(signal.SIGKILL)
        self.assertTrue(wait_for(lambda: "PowerOff False" in self.logind.calls(), failed + 66 - time.monotonic(),
                                 0.02), self.diagnosis())
        self.assertLess(time.monotonic() - failed, 66)

        # The desktop program would have sent the UPS-off command in the ticks
        # that found 10 and 2 seconds left: 51 and 59 s after the failure at
        # the latest. The service sends each once, never later.
        offs = [t - failed for t, kind, text in self.ups.entries() if kind == "cmd" and text == "S01" and t > failed]
        self.assertEqual(len(offs), 2, self.diagnosis())
        self.assertLessEqual(offs[0], 51.3, offs)
        self.assertLessEqual(offs[1], 59.3, offs)
        with open(self.marker) as f:
            self.assertEqual(f.read(), "ran\n")
        self.assertEqual(self.rows(MAINS_FAULT), 1)


class UnwatchedGaps(BothPrograms):
    """How long the UPS goes unwatched as the link changes hands, seen from
    the UPS: the longest pause between two commands around each take is the
    time no program held the port, plus at most one reply and one poll step."""

    CYCLES = 10

    def longest_pause(self, begin, end):
        times = [t for t, kind, _ in self.ups.entries() if kind == "cmd" and begin <= t <= end]
        return max((b - a for a, b in zip(times, times[1:])), default=end - begin)

    def reading_times(self, first_id):
        rows = self.root.query("select dateTime from device_data where id > ? order by id", (first_id,)) or []
        return [datetime.datetime.strptime(row[0], "%Y-%m-%d %H:%M:%S").timestamp() for row in rows]

    def test_ten_starts_and_quits_of_the_desktop_program(self):
        first_id = (self.root.query("select coalesce(max(id), 0) from device_data") or [(0,)])[0][0]
        pauses = []
        for _ in range(self.CYCLES):
            begin = time.monotonic()
            self.desktop.start()
            self.assertTrue(self.takes_link(self.desktop), self.diagnosis())
            taken = time.monotonic()
            self.desktop.end()
            self.assertTrue(self.takes_link(self.root), self.diagnosis())
            pauses.append((round(self.longest_pause(begin, taken), 3),
                           round(self.longest_pause(taken, time.monotonic()), 3)))
        every = sorted(p for pair in pauses for p in pair)
        median = (every[len(every) // 2 - 1] + every[len(every) // 2]) / 2
        print("pauses at each take (start, quit), seconds: %s; median %.3f" % (pauses, median))
        self.assertLessEqual(max(every), 1.5, pauses)
        self.assertLessEqual(median, 0.7, pauses)

        # A reading every second: the first after each take is stored at once.
        readings = self.reading_times(first_id)
        gaps = [b - a for a, b in zip(readings, readings[1:])]
        print("readings: %d, longest gap %.0f s" % (len(readings), max(gaps, default=0)))
        self.assertGreaterEqual(len(readings), self.CYCLES * 2)
        self.assertLessEqual(max(gaps), 3, [(i, g) for i, g in enumerate(gaps) if g > 1])
        self.assertEqual(self.rows(COMM_LOST), 0, self.diagnosis())
        self.assertNotIn("Communication lost", self.mail_texts())


if __name__ == "__main__":
    unittest.main(verbosity=2)
