#!/usr/bin/python3
"""The service program's switches, and its first start: tolvanesvc copied into
an empty program folder (log/, cfg/, data/, data/self_test/) and started with
-e writes its settings defaults and the database schema there, and ends
cleanly on SIGTERM."""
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

    def env(self):
        runtime = os.path.join(self.dir, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        units = os.path.join(self.dir, "units")
        os.makedirs(units, exist_ok=True)
        return dict(os.environ, XDG_DATA_HOME=os.path.join(self.dir, "elsewhere"),
                    XDG_RUNTIME_DIR=runtime, TOLVANE_SYSTEMD_UNIT_DIR=units)

    def start(self, *args):
        return subprocess.Popen([self.program] + list(args or ["-e"]), cwd=self.dir, env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def switch(self, *args):
        done = subprocess.run([self.program] + list(args), cwd=self.dir, env=self.env(),
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def wait_running(self):
        self.assertTrue(wait_for(lambda: "is not installed and running" in self.switch("-v")[1]
                                 or "is installed and running" in self.switch("-v")[1]))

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
                      and self.tables(db) == 7)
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
            "device_data_trigger", "alarm_trigger", "device_data_index", "alarm_index",
            "device_data_count", "alarm_count", "device_data_count_insert", "alarm_count_insert",
            "device_data_count_delete", "alarm_count_delete"]))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "log", "info.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "elsewhere")))

    def test_sigint_ends_cleanly(self):
        proc = self.start()
        self.assertTrue(wait_for(lambda: os.path.exists(os.path.join(self.dir, "data", "wendra.db"))))
        self.stop(proc, signal.SIGINT)

    def test_install_and_uninstall(self):
        unit = os.path.join(self.dir, "units", "tolvane-pro-2.service")
        code, out = self.switch("-v")
        self.assertEqual(code, 0)
        self.assertIn('"Tolvane Pro 2"', out)
        self.assertIn("is not installed and not running", out)

        self.assertEqual(self.switch("-i", "no-such-user-here")[0], 255)
        self.assertFalse(os.path.exists(unit))

        code, out = self.switch("-install", "root", "secret")
        self.assertEqual(code, 0, out)
        self.assertIn("password", out)
        with open(unit) as f:
            text = f.read()
        self.assertEqual(text, (
            "[Unit]\nDescription=Tolvane Pro 2\nAfter=network.target\n\n"
            "[Service]\nType=simple\nExecStart=\"%s\"\nWorkingDirectory=\"%s\"\nUser=root\n"
            "KillSignal=SIGTERM\nRestart=no\n\n[Install]\nWantedBy=multi-user.target\n")
            % (self.program, self.dir))
        self.assertNotIn("secret", text)
        # Installed for a manual start: nothing links it into a target.
        self.assertEqual(os.listdir(os.path.join(self.dir, "units")), ["tolvane-pro-2.service"])
        self.assertIn("is installed and not running", self.switch("-v")[1])
        self.assertEqual(self.switch("-i")[0], 255)  # already there

        self.assertEqual(self.switch("-u")[0], 0)
        self.assertFalse(os.path.exists(unit))
        self.assertEqual(self.switch("-uninstall")[0], 255)

    def test_help_and_refusals(self):
        for form in ("-h", "-help"):
            code, out = self.switch(form)
            self.assertEqual(code, 0)
            for sw in ("-i(nstall)", "-u(ninstall)", "-e(xec)", "-t(erminate)", "-p(ause)",
                       "-r(esume)", "-c(ommand)", "-v(ersion)", "-h(elp)"):
                self.assertIn(sw, out)
        for form in ("-p", "-pause", "-r", "-resume"):
            code, out = self.switch(form)
            self.assertEqual(code, 255, form)
            self.assertIn("cannot be paused", out)
        code, out = self.switch("-version")
        self.assertEqual(code, 0)
        self.assertIn(self.program, out)
        code, out = self.switch("-x")
        self.assertEqual(code, 255)
        self.assertIn("Unknown switch: -x", out)
        self.assertIn("Usage:", out)
        self.assertEqual(self.switch("-p")[0], 255)
        self.assertEqual(self.switch("-r")[0], 255)
        self.assertEqual(self.switch("-t")[0], 255)  # nothing runs

    def test_control_of_a_running_service(self):
        proc = self.start()
        self.wait_running()
        self.assertIn("is not installed and running", self.switch("-v")[1])
        for second in (["-e"], ["-exec"], []):
            done = subprocess.run([self.program] + second, cwd=self.dir, env=self.env(),
                                  capture_output=True, text=True, timeout=20)
            self.assertEqual(done.returncode, 255, second)
            self.assertIn("already running", done.stderr)
        self.assertEqual(self.switch("-command", "3")[0], 0)
        self.assertEqual(self.switch("-c", "12")[0], 0)
        self.assertEqual(self.switch("-c", "twelve")[0], 255)
        code, out = self.switch("-terminate")
        self.assertEqual(code, 0, out)
        self.assertEqual(proc.wait(timeout=20), 0)
        proc.stdout.close()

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
