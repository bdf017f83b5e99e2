#!/usr/bin/python3
"""tolvanesvc -e run from its own data root watches the simulated UPS from end
to end: a reading stored every save cycle, a scheduled self-test on the wire,
the daily report mailed, and on a mains failure the alarm rows, the alarm
mail and the shutdown countdown carried out (UPS output off, the command file,
the power-off request to logind)."""
import base64
import datetime
import os
import signal
import sys
import time
import unittest

from servicerig import LogindBus, ServiceRoot, SmtpServer, Ups, wait_for, write_config

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"

MAINS_FAULT = 2  # alarm code of a mains failure


def clock_in(seconds):
    return (datetime.datetime.now() + datetime.timedelta(seconds=seconds)).strftime("%H:%M:%S")


class Monitoring(unittest.TestCase):
    def setUp(self):
        # The daily report and the schedule are set a few seconds ahead; keep
        # that clear of midnight.
        now = datetime.datetime.now()
        midnight = (now + datetime.timedelta(days=1)).replace(hour=0, minute=0, second=0, microsecond=0)
        if (midnight - now).total_seconds() < 60:
            time.sleep((midnight - now).total_seconds() + 1)

        self.cleanups = []
        self.root = ServiceRoot(PROGRAM)
        self.cleanups.append(self.root.remove)
        self.ups = Ups(self.root.dir)
        self.cleanups.append(self.ups.stop)
        self.smtp = SmtpServer()
        self.cleanups.append(self.smtp.stop)
        self.logind = LogindBus(self.root.dir)
        self.cleanups.append(self.logind.stop)
        self.root.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = self.logind.address

        self.marker = os.path.join(self.root.dir, "command-file-ran")
        self.script = os.path.join(self.root.dir, "on-shutdown.sh")
        with open(self.script, "w") as f:
            f.write("#!/bin/sh\necho ran > '%s'\n" % self.marker)
        os.chmod(self.script, 0o700)

    def tearDown(self):
        for cleanup in reversed(self.cleanups):
            cleanup()

    def diagnosis(self):
        return "service output:\n%s\nUPS commands: %s\nmails: %s" % (
            self.root.read_output(), " ".join(self.ups.commands()[-60:]),
            [m["subject"] for m in self.smtp.mails()])

    def mails(self, subject):
        return [m for m in self.smtp.mails() if m["subject"] == subject]

    def test_monitors_mails_schedules_and_shuts_down(self):
        # 30 % capacity below a 50 % threshold cuts a mains-failure countdown
        # to ten seconds.
        self.ups.set(status="00000000", bp=300)
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400, "saveCycle": 1},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": self.smtp.port,
                      "userName": "Tolvane", "userAddr": "ups@example.com", "encrypt": 0,
                      "dailyEnable": True, "dailyTime": clock_in(8)},
            "shutdown": {"enable": True, "mainFaultTime": 1, "battLowTime": 1, "mainFaultCapacity": 50,
                         "UPSOff": True, "UPSOffTime": 0, "execEnable": True, "execTime": 0,
                         "execFile": self.script, "osOff": True},
        })
        self.root.start()
        self.assertTrue(wait_for(self.root.tables_ready, 10), self.diagnosis())
        self.root.execute("insert into email_user(user) values(?)", ("operator@example.com",))

        # A reading every save cycle (one second here).
        self.assertTrue(wait_for(lambda: self.root.count("device_data") >= 1, 8), self.diagnosis())
        first = self.root.count("device_data")
        self.assertTrue(wait_for(lambda: self.root.count("device_data") - first >= 2, 8), self.diagnosis())
        rows = self.root.query("select inputVol, load, inputFreq from device_data order by id desc limit 1")
        self.assertEqual(len(rows), 1)
        self.assertGreater(rows[0][0], 100)

        # A ten-second self-test scheduled a few seconds ahead goes out.
        scheduled = time.monotonic()
        self.root.execute("insert into schedule_task(cycle, time, action, enable) values(1, ?, 0, 1)",
                          (clock_in(3),))
        self.assertTrue(wait_for(lambda: "T" in self.ups.commands(scheduled), 8), self.diagnosis())

        # The daily report: yesterday's readings as record.xlsx.
        self.assertTrue(wait_for(lambda: self.mails("Daily Report"), 10), self.diagnosis())
        report = self.mails("Daily Report")[0]
        self.assertEqual(report["rcpt_tos"], ["operator@example.com"])
        self.assertEqual([a["filename"] for a in report["attachments"]], ["record.xlsx"])
        self.assertTrue(base64.b64decode(report["attachments"][0]["data"]).startswith(b"PK"))

        # Mains failure.
        failed = time.monotonic()
        self.ups.set(status="10000000")
        self.assertTrue(wait_for(lambda: self.root.count("alarm", "where alarm = ?", (MAINS_FAULT,)) == 1, 8),
                        self.diagnosis())
        self.assertTrue(wait_for(lambda: any("Input voltage fault" in base64.b64decode(m["body"]).decode()
                                             for m in self.mails("UPS Alarm")), 10), self.diagnosis())

        # The countdown: UPS output off at ten and at two seconds left, then
        # the command file, then the power-off.
        self.assertTrue(wait_for(lambda: self.logind.calls().count("PowerOff False") == 1, 25), self.diagnosis())
        self.assertTrue(os.path.exists(self.marker))
        self.assertEqual(self.ups.commands(failed).count("S.2"), 2, self.diagnosis())
        self.assertTrue(os.path.exists(os.path.join(self.root.dir, "data", "shutdown.log")))

        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.diagnosis())


if __name__ == "__main__":
    unittest.main(verbosity=2)
