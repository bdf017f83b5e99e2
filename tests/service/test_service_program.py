#!/usr/bin/python3
"""The service program's switches, and its first start: tolvanesvc copied into
an empty program folder (log/, cfg/, data/, data/self_test/) and started with
-e writes its settings defaults and the database schema there, and ends
cleanly on SIGTERM. Then the program as an administrator runs it: the unit
that -i writes is one that systemd takes, and one account's invocations find
its one running service whatever their environment."""
import configparser
import os
import random
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from servicerig import PrivateMounts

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
                    XDG_RUNTIME_DIR=runtime, TOLVANE_SERVICE_RUNTIME_DIR=runtime,
                    TOLVANE_SYSTEMD_UNIT_DIR=units)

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
            "[Service]\nType=simple\nExecStart=\"%s\"\nWorkingDirectory=%s\nUser=root\n"
            "RuntimeDirectory=tolvane-pro-2\nRuntimeDirectoryMode=0700\nRuntimeDirectoryPreserve=yes\n"
            "KillSignal=SIGTERM\nRestart=on-failure\n\n[Install]\nWantedBy=multi-user.target\n")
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

    def test_control_socket_answers_each_whole_request_at_once(self):
        proc = self.start()
        self.wait_running()

        def request(text):
            data = text.encode("utf-16-be")
            return struct.pack(">I", len(data)) + data

        def answers(conn, count):
            data = b""
            while len(data) < count:
                chunk = conn.recv(count - len(data))  # times out when an answer does not come
                if not chunk:
                    break
                data += chunk
            return data

        cases = [
            ("three requests in one write", [request("command 3") + request("command 4") + request("nonsense")],
             b"110", False),
            ("one request in two writes", [request("command 5")[:7], request("command 5")[7:]], b"1", False),
            ("a length that is odd", [struct.pack(">I", 3) + b"abc"], b"0", True),
            ("a length far beyond any request", [struct.pack(">I", 1 << 30)], b"0", True),
            ("a whole request, then a malformed one", [request("command 6") + struct.pack(">I", 5)], b"10", True),
        ]
        path = os.path.join(self.dir, "run", "tolvane-pro-2.sock")
        for name, writes, expected, ends in cases:
            with self.subTest(name), socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
                conn.settimeout(5)
                conn.connect(path)
                for data in writes:
                    conn.sendall(data)
                    time.sleep(0.05)
                self.assertEqual(answers(conn, len(expected)), expected)
                if ends:
                    self.assertEqual(conn.recv(16), b"")
        self.assertIsNone(proc.poll())
        self.stop(proc, signal.SIGTERM)

    def test_a_lock_left_behind_is_taken_over(self):
        lock = os.path.join(self.dir, "run", "tolvane-pro-2.lock")
        proc = self.start()
        self.wait_running()
        proc.kill()
        proc.wait()
        proc.stdout.close()
        self.assertTrue(os.path.isfile(lock))
        proc = self.start()
        self.wait_running()
        self.stop(proc, signal.SIGTERM)

        # Something else at the lock's name is removed, never followed.
        victim = os.path.join(self.dir, "victim")
        with open(victim, "w") as f:
            f.write("keep")
        os.remove(lock)
        os.symlink(victim, lock)
        proc = self.start()
        self.wait_running()
        self.assertFalse(os.path.islink(lock))
        self.stop(proc, signal.SIGTERM)
        with open(victim) as f:
            self.assertEqual(f.read(), "keep")

    @unittest.skipUnless(os.geteuid() == 0, "needs root: the service as root, folders of another account")
    def test_root_refuses_folders_another_account_can_change(self):
        nobody = 65534
        cases = [
            # (what, folder, change, undo, reason)
            ("the data root is another account's", "", lambda p: os.chown(p, nobody, -1),
             lambda p: os.chown(p, 0, -1), "belongs to the account nobody; run the service under that account"),
            ("cfg is another account's", "cfg", lambda p: os.chown(p, nobody, -1), lambda p: os.chown(p, 0, -1),
             "belongs to the account nobody"),
            ("data/self_test is another account's", "data/self_test", lambda p: os.chown(p, nobody, -1),
             lambda p: os.chown(p, 0, -1), "belongs to the account nobody"),
            ("data may be written by all", "data", lambda p: os.chmod(p, 0o777), lambda p: os.chmod(p, 0o755),
             "its group or other accounts may change it; run the service under the account that owns the data"),
            ("log is sticky and may be written by all", "log", lambda p: os.chmod(p, 0o1777),
             lambda p: os.chmod(p, 0o755), "its group or other accounts may change it"),
        ]
        for what, sub, change, undo, reason in cases:
            with self.subTest(what):
                folder = os.path.join(self.dir, sub) if sub else self.dir
                change(folder)
                try:
                    proc = self.start()
                    out, _ = proc.communicate(timeout=20)
                finally:
                    undo(folder)
                lines = out.decode(errors="replace").splitlines()
                self.assertEqual(proc.returncode, 255, lines)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("does not run as root over %s: " % folder, lines[0])
                self.assertIn(reason, lines[0])
                self.assertEqual(os.listdir(os.path.join(self.dir, "cfg")), [])
                self.assertEqual(os.listdir(os.path.join(self.dir, "log")), [])
                self.assertFalse(os.path.exists(os.path.join(self.dir, "data", "wendra.db")))

    @staticmethod
    def tables(db):
        try:
            with sqlite3.connect(db) as conn:
                return conn.execute("select count(*) from sqlite_master where type='table' "
                                    "and name not like 'sqlite_%'").fetchone()[0]
        except sqlite3.Error:
            return 0

SYSTEMD_ANALYZE = "/usr/bin/systemd-analyze"
UNIT = "tolvane-pro-2.service"


class InstalledUnit(unittest.TestCase):
    """The unit that -i writes names the program where it really is, in the
    syntax of each setting, and systemd takes it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolvanesvc-")
        self.units = os.path.join(self.dir, "units")
        self.elsewhere = os.path.join(self.dir, "elsewhere")
        os.makedirs(self.units)
        os.makedirs(self.elsewhere)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def copy_to(self, folder):
        os.makedirs(folder)
        program = os.path.join(folder, "tolvanesvc")
        shutil.copy2(PROGRAM, program)
        return program

    def run_from_elsewhere(self, command, path_folder=None):
        env = dict(os.environ, TOLVANE_SYSTEMD_UNIT_DIR=self.units)
        if path_folder:
            env["PATH"] = path_folder + os.pathsep + os.environ.get("PATH", "")
        done = subprocess.run(command, cwd=self.elsewhere, env=env, capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def test_installed_through_path_from_another_folder(self):
        # Blanks, a specifier sign, a variable sign and a semicolon: each
        # needs the form its setting takes.
        folder = os.path.join(self.dir, "program folder 100% $HOME;x")
        self.copy_to(folder)
        unit = os.path.join(self.units, UNIT)
        for account in ([], ["daemon"]):
            with self.subTest(account=account):
                code, out = self.run_from_elsewhere(["tolvanesvc", "-i"] + account, folder)
                self.assertEqual(code, 0, out)
                with open(unit) as f:
                    text = f.read()
                escaped = folder.replace("%", "%%")
                self.assertIn('\nExecStart="%s/tolvanesvc"\n' % escaped, text)
                self.assertIn("\nWorkingDirectory=%s\n" % escaped, text)
                self.assertIn("\nRestart=on-failure\n", text)
                if account:
                    self.assertIn("\nUser=daemon\nSupplementaryGroups=dialout\n", text)
                verify = subprocess.run([SYSTEMD_ANALYZE, "verify", unit], capture_output=True, text=True,
                                        timeout=60)
                report = verify.stdout + verify.stderr
                # A chroot may add warnings about units of its own; none may be about ours.
                self.assertEqual(verify.returncode, 0, report)
                self.assertNotIn(UNIT, report)

                code, out = self.run_from_elsewhere(["tolvanesvc", "-v"], folder)
                self.assertIn("\n\t%s/tolvanesvc\n\tis installed" % folder, out)
                self.assertEqual(self.run_from_elsewhere(["tolvanesvc", "-u"], folder)[0], 0)

    def test_refuses_a_path_that_a_unit_cannot_hold(self):
        marker = os.path.join(self.dir, "injected")
        cases = [
            ("x\nExecStartPre=/usr/bin/touch %s\nX=" % marker, "the path holds a control character"),
            ("tab\there", "the path holds a control character"),
            ('quote"d', "quote or a backslash"),
            ("back\\slash", "quote or a backslash"),
            ("blank at the end ", "the program's folder ends in a blank"),
        ]
        for name, reason in cases:
            with self.subTest(name=name):
                program = self.copy_to(os.path.join(self.dir, name))
                code, out = self.run_from_elsewhere([program, "-i"])
                self.assertNotEqual(code, 0, out)
                self.assertIn("cannot be installed from", out)
                self.assertIn(reason, out)
                self.assertNotIn("\nExecStartPre", out)
                self.assertEqual(os.listdir(self.units), [])
        self.assertFalse(os.path.exists(marker))

    @unittest.skipUnless(os.geteuid() == 0, "needs root: files of other accounts")
    def test_refuses_a_program_another_account_can_change(self):
        nobody = 65534
        folder = os.path.join(self.dir, "programs")
        program = self.copy_to(folder)
        cases = [
            # (what, path, change, undo, account, refused with)
            ("the program's folder is another account's", folder, lambda p: os.chown(p, nobody, -1),
             lambda p: os.chown(p, 0, -1), [], '%s: it belongs to the account nobody' % folder),
            ("the program is another account's", program, lambda p: os.chown(p, nobody, -1),
             lambda p: os.chown(p, 0, -1), ["daemon"], '%s: it belongs to the account nobody' % program),
            ("a folder above may be written by its group", self.dir, lambda p: os.chmod(p, 0o775),
             lambda p: os.chmod(p, 0o700), [], "%s: its group or other accounts may change it" % self.dir),
            ("the program may be written by all", program, lambda p: os.chmod(p, 0o757),
             lambda p: os.chmod(p, 0o755), [], "%s: its group or other accounts may change it" % program),
        ]
        for what, path, change, undo, account, reason in cases:
            with self.subTest(what):
                change(path)
                try:
                    code, out = self.run_from_elsewhere([program, "-i"] + account)
                finally:
                    undo(path)
                self.assertEqual(code, 255, out)
                self.assertIn("cannot be installed from %s: %s" % (program, reason), out)
                self.assertEqual(os.listdir(self.units), [])

        # The account the service runs under may change its own program.
        os.chown(folder, nobody, -1)
        code, out = self.run_from_elsewhere([program, "-i", "nobody"])
        self.assertEqual(code, 0, out)
        self.assertEqual(self.run_from_elsewhere([program, "-u"])[0], 0)

    def test_a_link_at_the_unit_path_is_replaced_not_followed(self):
        program = self.copy_to(os.path.join(self.dir, "programs"))
        unit = os.path.join(self.units, UNIT)
        target = os.path.join(self.dir, "target")
        os.symlink(target, unit)
        code, out = self.run_from_elsewhere([program, "-i"])
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.lexists(target))
        self.assertFalse(os.path.islink(unit))
        self.assertEqual(os.stat(unit).st_mode & 0o777, 0o644)
        self.assertEqual(os.listdir(self.units), [UNIT])


class OneServicePerAccount(unittest.TestCase):
    """Every invocation of one account finds the account's one service: its
    lock and control socket lie in a fixed folder of the account's own that
    no other account can make first, whatever XDG_RUNTIME_DIR says or whether
    it is set at all."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolvanesvc-")
        for sub in ("log", "cfg", "data", "data/self_test", "run-a", "run-b", "units"):
            os.makedirs(os.path.join(self.dir, sub))
        self.program = os.path.join(self.dir, "tolvanesvc")
        shutil.copy2(PROGRAM, self.program)
        self.output = os.path.join(self.dir, "service.out")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def env(self, runtime, extra):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.dir, "elsewhere"),
                   TOLVANE_SYSTEMD_UNIT_DIR=os.path.join(self.dir, "units"))
        for name in ("XDG_RUNTIME_DIR", "TOLVANE_SERVICE_RUNTIME_DIR"):
            env.pop(name, None)
        if runtime:
            env["XDG_RUNTIME_DIR"] = os.path.join(self.dir, runtime)
        env.update(extra)
        return env

    def run_as(self, prefix, runtime, *args, extra=None, timeout=30):
        try:
            done = subprocess.run(prefix + [self.program] + list(args), cwd=self.dir,
                                  env=self.env(runtime, extra or {}), capture_output=True, text=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "still running after %d s" % timeout
        return done.returncode, done.stdout + done.stderr

    def check_one_service(self, prefix, folder, uid, extra=None):
        """-e with one XDG_RUNTIME_DIR, then -v, -c, a second -e and -t with
        another one and with none."""
        with open(self.output, "wb") as out:
            proc = subprocess.Popen(prefix + [self.program, "-e"], cwd=self.dir, env=self.env("run-a", extra or {}),
                                    stdout=out, stderr=subprocess.STDOUT)
        try:
            running = wait_for(lambda: "and running" in self.run_as(prefix, "run-b", "-v", extra=extra)[1])
            with open(self.output, errors="replace") as f:
                self.assertTrue(running, f.read())
            self.assertIn("and running", self.run_as(prefix, None, "-v", extra=extra)[1])
            code, out = self.run_as(prefix, None, "-e", extra=extra, timeout=10)
            self.assertEqual(code, 255, out)
            self.assertIn("already running", out)
            self.assertEqual(self.run_as(prefix, "run-b", "-c", "3", extra=extra)[0], 0)

            # Only the account reaches the socket.
            socket_path = os.path.join(folder, "tolvane-pro-2.sock")
            seen = subprocess.run(prefix + ["stat", "-c", "%u %a %F", folder, socket_path], capture_output=True,
                                  text=True, timeout=10).stdout.split("\n")
            self.assertEqual(seen[0], "%d 700 directory" % uid)
            owner, mode, kind = seen[1].split(" ", 2)
            self.assertEqual((owner, kind), (str(uid), "socket"))
            self.assertEqual(int(mode, 8) & 0o077, 0, seen[1])

            code, out = self.run_as(prefix, None, "-t", extra=extra)
            self.assertEqual(code, 0, out)
            self.assertEqual(proc.wait(timeout=20), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()

    def private_run(self):
        """A mount namespace with a /run of its own; the command prefix that
        runs a program in it, and the path of that /run from outside."""
        mounts = PrivateMounts("mount -t tmpfs -o mode=0755 tmpfs /run")
        self.addCleanup(mounts.end)
        if not mounts.ready:
            self.skipTest("no mount namespace can be made here")
        return mounts.launcher, mounts.path("/run")

    def as_account(self):
        """A throw-away account id that owns the program folder; the prefix
        that runs a command as that account."""
        uid = random.randrange(2000000, 3000000)
        for top, dirs, files in os.walk(self.dir):
            for name in [top] + [os.path.join(top, entry) for entry in dirs + files]:
                os.chown(name, uid, uid)
        return uid, ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups", "--"]

    @unittest.skipUnless(os.geteuid() == 0, "needs root: a private /run in a mount namespace of its own")
    def test_root_keeps_them_in_a_folder_below_run(self):
        prefix, _ = self.private_run()
        self.check_one_service(prefix, "/run/tolvane-pro-2", 0)

    @unittest.skipUnless(os.geteuid() == 0, "needs root: a private /run and a throw-away account")
    def test_an_account_keeps_them_in_the_folder_its_unit_makes(self):
        namespace, run = self.private_run()
        uid, account = self.as_account()
        # As systemd makes it for the unit's account (RuntimeDirectory=), with
        # what root left there: a lock the account cannot read and a link in
        # place of the socket. Neither is followed; neither stops the service.
        folder = os.path.join(run, "tolvane-pro-2")
        os.mkdir(folder, 0o700)
        os.chown(folder, uid, uid)
        victim = os.path.join(tempfile.mkdtemp(prefix="tolvanesvc-victim-"), "file")
        self.addCleanup(shutil.rmtree, os.path.dirname(victim), True)
        with open(victim, "w") as f:
            f.write("keep")
        with open(os.path.join(folder, "tolvane-pro-2.lock"), "w") as f:
            f.write("not a lock of this account's")
        os.chmod(os.path.join(folder, "tolvane-pro-2.lock"), 0o600)
        os.symlink(victim, os.path.join(folder, "tolvane-pro-2.sock"))

        self.check_one_service(namespace + account, "/run/tolvane-pro-2", uid)
        with open(victim) as f:
            self.assertEqual(f.read(), "keep")
        self.assertEqual(os.stat(victim).st_uid, 0)

    @unittest.skipUnless(os.geteuid() == 0, "needs root: a private /run and a throw-away account")
    def test_an_account_without_that_folder_keeps_them_in_its_session_folder(self):
        namespace, run = self.private_run()
        uid, account = self.as_account()
        # /run/tolvane-pro-2 is root's (a root service made it): not the account's.
        os.mkdir(os.path.join(run, "tolvane-pro-2"), 0o700)
        code, out = self.run_as(namespace + account, "run-a", "-e", timeout=10)
        self.assertEqual(code, 255, out)
        self.assertIn("cannot keep its lock and control socket in /run/tolvane-pro-2: ", out)
        self.assertIn("(the service's unit makes it for its account when systemd starts the service)", out)

        session = os.path.join(run, "user", str(uid))
        os.makedirs(session, 0o700)
        os.chown(session, uid, uid)
        self.check_one_service(namespace + account, "/run/user/%d/tolvane-pro-2" % uid, uid)

    def test_a_chosen_folder_serves_every_environment(self):
        folder = os.path.join(self.dir, "service-run")
        os.makedirs(folder, 0o700)
        self.check_one_service([], folder, os.geteuid(), extra={"TOLVANE_SERVICE_RUNTIME_DIR": folder})


if __name__ == "__main__":
    unittest.main(verbosity=2)
