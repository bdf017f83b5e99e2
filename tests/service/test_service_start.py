#!/usr/bin/python3
"""tolvanesvc copied into an empty program folder (log/, cfg/, data/,
data/self_test/) and started with -e writes its settings defaults and the
database schema there, and ends cleanly on SIGTERM."""
import configparser
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"


def wait_for(predicate, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


class ServiceStart(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolvanesvc-")
        for sub in ("log", "cfg", "data", "data/self_test"):
            os.makedirs(os.path.join(self.dir, sub))
        self.program = os.path.join(self.dir, "tolvanesvc")
        shutil.copy2(PROGRAM, self.program)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.dir, "elsewhere"))
        return subprocess.Popen([self.program, "-e"], cwd=self.dir, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def stop(self, proc, sig):
        proc.send_signal(sig)
        try:
            out, _ = proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            self.fail("tolvanesvc did not end on signal %d" % sig)
        self.assertEqual(proc.returncode, 0, out.decode(errors="replace"))

    def test_first_start_and_sigterm(self):
        proc = self.start()
        config = os.path.join(self.dir, "cfg", "config.cfg")
        db = os.path.join(self.dir, "data", "wendra.db")
        ok = wait_for(lambda: os.path.exists(config) and os.path.exists(db)
                      and self.tables(db) == 5)
        self.stop(proc, signal.SIGTERM)
        self.assertTrue(ok, "config.cfg and wendra.db were not written")

        parser = configparser.RawConfigParser()
        parser.optionxform = str
        parser.read(config)
        keys = [s + "/" + k for s in parser.sections() for k in parser[s]]
        self.assertEqual(len(keys), 29)
        self.assertEqual(parser["ups"]["baudRate"], "2400")
        self.assertNotIn("receiver", parser["email"])

        with sqlite3.connect(db) as conn:
            names = sorted(r[0] for r in conn.execute(
                "select name from sqlite_master where name not like 'sqlite_%'"))
        self.assertEqual(names, sorted([
            "device_data", "alarm", "schedule_task", "email_user", "log_self_test",
            "device_data_trigger", "alarm_trigger", "device_data_index", "alarm_index"]))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "log", "info.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "elsewhere")))

    def test_sigint_ends_cleanly(self):
        proc = self.start()
        self.assertTrue(wait_for(lambda: os.path.exists(os.path.join(self.dir, "data", "wendra.db"))))
        self.stop(proc, signal.SIGINT)

    @staticmethod
    def tables(db):
        try:
            with sqlite3.connect(db) as conn:
                return conn.execute("select count(*) from sqlite_master where type='table' "
                                    "and name not like 'sqlite_%'").fetchone()[0]
        except sqlite3.Error:
            return 0


if __name__ == "__main__":
    unittest.main(verbosity=2)
