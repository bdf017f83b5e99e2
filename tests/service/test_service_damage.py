#!/usr/bin/python3
"""tolvanesvc -e on bad days: a settings value that QSettings cannot read (in
a file it may rewrite, and in one on a read-only folder) and a data folder on
a full disk. It starts, watches the simulated UPS and says what went wrong in
one line where it starts and one where it ends; an alarm whose row the full
disk refused is stored once, at its own moment, and mailed once, across a
hand-over to the desktop program and back. Damaged date-times in the
settings file, for both programs.

    test_service_damage.py TOLVANESVC [WENDRA]
"""
import base64
import datetime
import errno
import json
import os
import shutil
import signal
import struct
import sys
import time
import unittest

from servicerig import (PYTHON, DesktopProgram, LogindBus, PrivateMounts, ServiceRoot, SmtpServer, Ups, wait_for,
                        write_config)

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"
DESKTOP = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/wendra"

# A list of byte arrays that claims 811 million items: reading it throws
# std::bad_alloc inside QSettings.
DAMAGED = "saveCycle=@Variant(\\0\\0\\0\\x31\\x30\\x5f\\x32)\n"
OLD_RECORD = '{\n    "Editor": [\n        "notes.txt"\n    ]\n}\n'


def stream_text(form, stream):
    """A value in QDataStream's form as the settings file holds it."""
    return "@%s(%s)" % (form, "".join("\\x%02x" % byte for byte in stream))


def date_time(zone_kind, zone=None):
    """A date-time (24 February 2023 01:00) with the given zone-kind byte and,
    after it, a zone name."""
    stream = struct.pack(">IbqIB", 16, 0, 2460000, 3600000, zone_kind)
    if zone is not None:
        name = zone.encode("utf-16-be")
        stream += struct.pack(">I", len(name)) + name
    return stream_text("DateTime", stream)


# Date-times whose zone-kind byte reads as a time zone without a zone that can be
# loaded: writing one again crashed both programs. The first as fuzzing
# found it.
UNLOADABLE_ZONES = {
    "when": "@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x80\\x83\\0\\0\\0\\0\\a)",
    "spec11": date_time(11),
    "spec51": date_time(0x33),
    "spec255": date_time(0xff),
    "nozone": date_time(3),
    "climbing": date_time(3, "Etc/../Etc/UTC"),
}
# Kept whole: a long with Qt 5's type number (32; QSettings writes it with Qt
# 4's, 129) and a date-time in a zone that can be loaded.
KEPT = {
    "long": stream_text("Variant", struct.pack(">Iq", 32, -5)),
    "zoned": date_time(3, "UTC+01:00"),
}


def query_in(mounts, database, sql, args=()):
    """The rows of sql on the database, read (or written, and committed) in
    the namespace of mounts (None on failure)."""
    code = ("import json, sqlite3, sys; db = sqlite3.connect(sys.argv[1], timeout=5); "
            "rows = db.execute(sys.argv[2], json.loads(sys.argv[3])).fetchall(); db.commit(); "
            "print(json.dumps(rows))")
    run = mounts.run([PYTHON, "-c", code, database, sql, json.dumps(list(args))], timeout=20)
    return json.loads(run.stdout) if run.returncode == 0 else None


class Damage(unittest.TestCase):
    def setUp(self):
        self.root = ServiceRoot(PROGRAM)
        self.addCleanup(self.root.remove)
        self.ups = Ups(self.root.dir)
        self.addCleanup(self.ups.stop)

    def polls(self, seconds=8.0):
        """The service holds the UPS's port and goes on polling it."""
        since = time.monotonic()
        return wait_for(lambda: self.root.holds(self.ups.device) and self.ups.commands(since).count("Q1") >= 2,
                        seconds)

    def write_damaged_config(self):
        write_config(self.root.config, {"ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400}})
        with open(self.root.config, "a") as f:
            f.write(DAMAGED)

    def private_mounts(self, commands):
        if os.geteuid() != 0:
            self.skipTest("needs root: mounts in a mount namespace of its own")
        mounts = PrivateMounts(commands)
        self.addCleanup(mounts.end)
        if not mounts.ready:
            self.skipTest("no mount namespace can be made here")
        self.root.launcher = mounts.launcher
        return mounts

    def test_unreadable_value_is_taken_as_missing(self):
        self.write_damaged_config()
        self.root.start()
        self.assertTrue(self.polls(), self.root.read_output())
        output = self.root.read_output()
        self.assertEqual(output.count("The value of ups/saveCycle in %s cannot be read" % self.root.config), 1, output)
        with open(self.root.config) as f:
            config = f.read()
        self.assertIn("saveCycle=60\n", config)
        self.assertNotIn("@Variant", config)
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, output)

    def test_unreadable_value_in_a_read_only_folder(self):
        self.write_damaged_config()
        cfg = os.path.join(self.root.dir, "cfg")
        self.private_mounts("mount --bind %s %s && mount -o remount,bind,ro %s" % (cfg, cfg, cfg))
        with open(self.root.config, "rb") as f:
            before = f.read()
        self.root.start()
        self.assertTrue(self.polls(), self.root.read_output())
        output = self.root.read_output()
        self.assertEqual(output.count("The value of ups/saveCycle in %s cannot be read" % self.root.config), 1, output)
        self.assertIn("the settings of this run are not kept", output)
        with open(self.root.config, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, output)

    def write_date_time_config(self):
        """The link settings, the damaged date-times and the kept values; every
        other key missing, so that the program writes the file at once."""
        write_config(self.root.config, {"ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400},
                                        "email": dict(UNLOADABLE_ZONES, **KEPT)})

    def check_date_times_taken_out(self, log):
        for key in UNLOADABLE_ZONES:
            self.assertEqual(log.count("The value of email/%s in %s cannot be read" % (key, self.root.config)), 1,
                             log)
        for key in KEPT:
            self.assertNotIn("email/%s in" % key, log)
        with open(self.root.config) as f:
            config = f.read()
        for key in UNLOADABLE_ZONES:
            self.assertNotIn("\n%s=" % key, config)
        self.assertIn("\nlong=@Variant(\\0\\0\\0\\x81\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfb)", config)
        self.assertIn("\nzoned=@DateTime(", config)
        self.assertIn("\nsaveCycle=60\n", config)

    def test_damaged_date_times_in_both_programs(self):
        self.write_date_time_config()
        self.root.start()
        self.assertTrue(self.polls(), self.root.read_output())
        self.check_date_times_taken_out(self.root.read_output())
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.root.read_output())

        # The desktop program, beside the service in its program folder, on
        # the damaged file again.
        shutil.copy2(DESKTOP, os.path.join(self.root.dir, "wendra"))
        self.write_date_time_config()
        logs = os.path.join(self.root.dir, "log")
        for name in os.listdir(logs):
            if name.endswith(".txt"):
                os.remove(os.path.join(logs, name))
        desktop = DesktopProgram(self.root)
        self.addCleanup(desktop.end, signal.SIGKILL)
        desktop.start()
        since = time.monotonic()
        self.assertTrue(wait_for(lambda: desktop.holds(self.ups.device) and self.ups.commands(since).count("Q1") >= 2,
                                 15), desktop.log())
        self.check_date_times_taken_out(desktop.log())
        self.assertIsNone(desktop.proc.poll())
        desktop.end()
        # Still running on the damaged file: a stop request ends it cleanly.
        self.assertEqual(desktop.proc.returncode, 0, desktop.log())

    def fill(self, mounts, folder):
        """Fills the file system of folder up to its last byte."""
        with open(mounts.path(os.path.join(folder, "filler")), "wb") as f:
            try:
                while True:
                    f.write(b"\0" * 65536)
                    f.flush()
            except OSError as error:
                self.assertEqual(error.errno, errno.ENOSPC)

    def test_fault_on_a_full_disk_across_a_hand_over(self):
        # The UPS reports a fault while the data disk is full, so its row
        # cannot be stored; the desktop program takes the link, the disk is
        # freed, the service takes the link back. One row, at the fault's
        # moment, and one mail.
        data = os.path.join(self.root.dir, "data")
        mounts = self.private_mounts("mount -t tmpfs -o size=1m,mode=0700 tmpfs %s && mkdir %s/self_test" % (data, data))
        query = lambda sql, args=(): query_in(mounts, self.root.db, sql, args)
        smtp = SmtpServer()
        self.addCleanup(smtp.stop)
        shutil.copy2(DESKTOP, os.path.join(self.root.dir, "wendra"))
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400, "saveCycle": 1},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": smtp.port, "userName": "Tolvane",
                      "userAddr": "ups@example.com", "encrypt": 0},
        })
        self.root.start()
        self.assertTrue(wait_for(lambda: (query("select count(*) from device_data") or [[0]])[0][0] >= 2, 10),
                        self.root.read_output())
        self.assertIsNotNone(query("insert into email_user(user) values(?)", ("operator@example.com",)))
        self.fill(mounts, data)

        def mails(text):
            return [m for m in smtp.mails() if m["subject"] == "UPS Alarm"
                    and base64.b64decode(m["body"]).decode(errors="replace").startswith(text)]

        def fault_rows():
            return query("select dateTime from alarm where alarm = 8") or []

        set_at = time.monotonic()
        self.ups.set(status="00011000")
        self.assertTrue(wait_for(lambda: mails("UPS fault"), 10), self.root.read_output())
        replies = [t for t, kind, text in self.ups.entries()
                   if kind == "reply" and text.startswith("(") and text.endswith("00011000") and t >= set_at]
        # The wall-clock moment of the first status reply with the fault.
        fault_at = time.time() - (time.monotonic() - replies[0])
        self.assertEqual(fault_rows(), [])

        desktop = DesktopProgram(self.root)
        desktop.launcher = mounts.launcher
        self.addCleanup(desktop.end, signal.SIGKILL)
        desktop.start()
        since = time.monotonic()
        self.assertTrue(wait_for(lambda: desktop.holds(self.ups.device) and self.ups.commands(since).count("Q1") >= 2,
                                 20), desktop.log())
        self.assertEqual(fault_rows(), [])

        os.remove(mounts.path(os.path.join(data, "filler")))
        desktop.end()
        self.assertEqual(desktop.proc.returncode, 0, desktop.log())
        since = time.monotonic()
        self.assertTrue(wait_for(lambda: self.root.holds(self.ups.device) and self.ups.commands(since).count("Q1") >= 2,
                                 10), self.root.read_output())
        self.assertTrue(wait_for(lambda: fault_rows(), 8), self.root.read_output() + desktop.log())
        time.sleep(0.5)
        rows = fault_rows()
        self.assertEqual(len(rows), 1, rows)
        stored = datetime.datetime.strptime(rows[0][0], "%Y-%m-%d %H:%M:%S").timestamp()
        self.assertLessEqual(abs(stored - fault_at), 2, (rows, fault_at))
        self.assertEqual(len(mails("UPS fault")), 1, [m["body"] for m in smtp.mails()])
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.root.read_output())

    def test_full_data_folder(self):
        data = os.path.join(self.root.dir, "data")
        mounts = self.private_mounts("mount -t tmpfs -o size=1m,mode=0700 tmpfs %s && mkdir %s/self_test" % (data, data))
        logind = LogindBus(self.root.dir)
        self.addCleanup(logind.stop)
        self.root.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = logind.address
        self.root.query = lambda sql, args=(): query_in(mounts, self.root.db, sql, args)
        record = mounts.path(os.path.join(data, "shutdown.log"))
        with open(record, "w") as f:
            f.write(OLD_RECORD)

        # 30 % capacity below a 50 % threshold: a mains failure powers off
        # after ten seconds, the open windows recorded first.
        self.ups.set(status="00000000", bp=300)
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400, "saveCycle": 1},
            "shutdown": {"enable": True, "mainFaultTime": 1, "battLowTime": 1, "mainFaultCapacity": 50,
                         "osOff": True},
        })
        self.root.start()
        self.assertTrue(wait_for(lambda: self.root.count("device_data") >= 2, 10), self.root.read_output())

        # The disk fills up.
        self.fill(mounts, data)
        stored = self.root.count("device_data")
        state = mounts.path(os.path.join(data, "handover.dat"))
        state_before = os.stat(state).st_mtime_ns
        failed = "Writing readings to the database failed: "
        self.assertTrue(wait_for(lambda: failed in self.root.read_output(), 5), self.root.read_output())
        self.assertTrue(self.polls(), self.root.read_output())

        self.ups.set(status="10000000")
        self.assertTrue(wait_for(lambda: logind.calls().count("PowerOff False") == 1, 25), self.root.read_output())
        output = self.root.read_output()
        self.assertEqual(output.count(failed), 1, output)
        self.assertEqual(output.count("Writing alarms to the database failed: "), 1, output)
        self.assertEqual(output.count("Writing the record of the open windows failed: "), 1, output)
        # The hand-over state, made before, is rewritten in place: the
        # countdown is kept for a program that takes the link.
        self.assertNotIn("Writing the hand-over state failed", output)
        self.assertGreater(os.stat(state).st_mtime_ns, state_before)
        self.assertEqual(self.root.count("device_data"), stored)
        with open(record) as f:
            self.assertEqual(f.read(), OLD_RECORD)
        self.assertEqual([name for name in os.listdir(mounts.path(data)) if "shutdown" in name], ["shutdown.log"])

        # Room again: readings are stored again, and the log says so.
        os.remove(mounts.path(os.path.join(data, "filler")))
        self.assertTrue(wait_for(lambda: "Writing readings to the database works again" in self.root.read_output(), 5),
                        self.root.read_output())
        self.assertTrue(wait_for(lambda: self.root.count("device_data") > stored, 5))
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.root.read_output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
