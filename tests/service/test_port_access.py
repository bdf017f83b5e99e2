#!/usr/bin/python3
"""The UPS's serial port as the service meets it on a shared machine, the
service running under an account of its own as its unit runs it:

- another account plants lock files (LCK..<name>, empty, with a live process
  of its own, with garbage) in /run/lock and /var/lock before the service
  starts and while the desktop program holds the link: the service still
  polls the UPS, hands the link to the desktop program and takes it back, and
  a mains failure gives its row, its mail and its countdown;
- the port cannot be opened at all (no such device, a device of root's that
  only root may open): "Communication lost" in the alarm table and a mail
  within the time silence takes to lose the link, one log line that names the
  port and the reason, and "Communication established" once the port can be
  opened.

    test_port_access.py TOLVANESVC WENDRA [TestClass]
"""
import base64
import os
import random
import signal
import subprocess
import sys
import time
import unittest

from servicerig import DesktopProgram, PrivateMounts, wait_for, with_peers, write_config

SERVICE = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"
DESKTOP = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/wendra"

COMM_LOST, COMM_NORMAL, MAINS_FAULT = 0, 1, 2
# As silence loses the link: nine poll steps 1.5 s apart, and some leeway.
SILENCE_SECONDS = 9 * 1.5 + 6
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]


def qt_lock_name(path):
    """The lock file a serial port library names after the port: its path
    after /dev/, with / as _."""
    if path.startswith("/dev/"):
        path = path[len("/dev/"):]
    return "LCK.." + path.replace("/", "_")


@unittest.skipUnless(os.geteuid() == 0, "needs root: another account, and a /run/lock of the test's own")
class PortTest(unittest.TestCase):
    def setUp(self):
        with_peers(self, SERVICE, desktop=DESKTOP, smtp=[])
        self.home = os.path.join(self.root.dir, "home")
        os.mkdir(self.home, 0o700)
        # A throw-away account owns the program folder, as ./install --user
        # makes it, and the service runs under it as its unit runs it.
        self.uid = random.randrange(2000000, 3000000)
        self.account = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.uid, "--clear-groups", "--"]
        self.root.launcher = list(self.account)

    def give_to_account(self):
        for top, dirs, files in os.walk(self.root.dir):
            for name in [top] + [os.path.join(top, entry) for entry in dirs + files]:
                os.lchown(name, self.uid, self.uid)

    def configure(self, port, **shutdown):
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": port, "baudRate": 2400, "saveCycle": 1},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": self.smtp.port,
                      "userName": "Tolvane", "userAddr": "ups@example.com", "encrypt": 0},
            "shutdown": shutdown or {"enable": False},
        })

    def start_service(self):
        self.give_to_account()
        self.root.start()
        # The service makes its database: opened here before that, it would
        # be made as root's.
        self.assertTrue(wait_for(lambda: os.path.exists(self.root.db) and self.root.tables_ready(), 10),
                        self.diagnosis())
        self.root.execute("insert into email_user(user) values(?)", ("operator@example.com",))

    def diagnosis(self):
        return "service output:\n%s\nalarm rows: %s\nmails: %s\nUPS commands: %s" % (
            self.root.read_output()[-6000:], self.root.query("select dateTime, alarm from alarm"),
            self.mail_texts(), " ".join(self.ups.commands()[-40:]))

    def rows(self, code):
        return self.root.count("alarm", "where alarm = ?", (code,))

    def mail_texts(self):
        return [base64.b64decode(m["body"]).decode(errors="replace").split("\r\n")[0] for m in self.smtp.mails()
                if m["subject"] == "UPS Alarm"]

    def status_replies(self, since):
        return [t for t, kind, text in self.ups.entries() if kind == "reply" and text.startswith("(") and t >= since]

    def takes_link(self, program, seconds=15):
        """program holds the UPS's port and has had two status replies since."""
        if not wait_for(lambda: program.holds(self.ups.device), seconds):
            return False
        since = time.monotonic()
        return wait_for(lambda: program.holds(self.ups.device) and len(self.status_replies(since)) >= 2, seconds)


class LockFilesOfAnotherAccount(PortTest):
    def setUp(self):
        super().setUp()
        # /run/lock of the test's own (mode 1777 as on Debian 12; /var/lock
        # leads to it), so that the files planted here stay here.
        self.mounts = PrivateMounts("mount -t tmpfs -o mode=1777 tmpfs /run/lock")
        self.addCleanup(self.mounts.end)
        if not self.mounts.ready:
            self.skipTest("no mount namespace can be made here: %s" % self.mounts.failure())
        self.root.launcher = self.mounts.launcher + self.account
        # A process of the other account's own, whose number goes into a lock.
        self.sleeper = self.mounts.popen(NOBODY + ["sleep", "600"])
        self.addCleanup(self.end_sleeper)

    def end_sleeper(self):
        self.sleeper.kill()
        self.sleeper.wait()

    def plant(self, files):
        """Files of the other account: {path: content}, made or rewritten."""
        script = ""
        for index, (path, content) in enumerate(files.items()):
            script += "printf '%%s' \"$%d\" > \"$%d\" || exit 1\n" % (2 * index + 2, 2 * index + 1)
        arguments = []
        for path, content in files.items():
            arguments += [path, content]
        done = self.mounts.run(NOBODY + ["sh", "-c", script, "plant"] + arguments, timeout=20)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for path in files:
            # /var/lock leads to /run/lock (the link would be followed outside).
            inside = self.mounts.path(path.replace("/var/lock/", "/run/lock/"))
            self.assertEqual(os.stat(inside).st_uid, 65534, path)

    def test_lock_files_of_another_account_keep_nothing_off(self):
        self.configure(self.ups.link, enable=True, mainFaultTime=1, battLowTime=1, mainFaultCapacity=50,
                       UPSOff=True, UPSOffTime=0, execEnable=False, osOff=False)
        pid = "%10d\n" % self.sleeper.pid
        link_lock, device_lock = qt_lock_name(self.ups.link), qt_lock_name(self.ups.device)
        base_lock = qt_lock_name(os.path.basename(self.ups.link))
        self.plant({"/run/lock/" + link_lock: pid, "/var/lock/" + device_lock: "",
                    "/run/lock/" + base_lock: "\x01garbage\xff\n-7\n"})
        os.chown(self.ups.device, self.uid, -1)  # the simulator's pty is root's
        self.start_service()
        self.assertTrue(self.takes_link(self.root), self.diagnosis())

        # The desktop program of the same account takes the link at its start;
        # meanwhile the other account plants again.
        desktop = DesktopProgram(self.root)
        self.addCleanup(desktop.end, signal.SIGKILL)
        desktop.launcher = self.mounts.launcher + self.account
        desktop.env["HOME"] = self.home
        self.give_to_account()
        desktop.start()
        self.assertTrue(self.takes_link(desktop, 30), self.diagnosis() + "\ndesktop:\n" + desktop.log()[-4000:])
        self.plant({"/run/lock/" + link_lock: "garbage", "/var/lock/" + device_lock: pid,
                    "/var/lock/" + base_lock: ""})

        # The service takes it back at the desktop program's end.
        desktop.end()
        self.assertTrue(self.takes_link(self.root), self.diagnosis())

        # Mains fails with 30 % left, below the 50 % threshold: the alarm row,
        # its mail and a ten-second countdown that switches the UPS output
        # off at ten and at two seconds left.
        self.ups.set(bp=300)
        failed = time.monotonic()
        self.ups.set(status="10001000")
        self.assertTrue(wait_for(lambda: self.rows(MAINS_FAULT) == 1, 8), self.diagnosis())
        self.assertTrue(wait_for(lambda: "Input voltage fault" in self.mail_texts(), 10), self.diagnosis())
        self.assertTrue(wait_for(lambda: self.ups.commands(failed).count("S.2") == 2, 20), self.diagnosis())
        self.assertEqual(self.rows(COMM_LOST), 0, self.diagnosis())
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.diagnosis())


class UnopenablePort(PortTest):
    def check_lost_then_established(self, reason, make_openable):
        """The service started on a port that does not open: one
        "Communication lost" row and mail within the silence time, one log
        line naming the port and the reason; then the port is made to open
        and "Communication established" follows."""
        started = time.monotonic()
        self.start_service()
        self.assertTrue(wait_for(lambda: self.rows(COMM_LOST) == 1, SILENCE_SECONDS), self.diagnosis())
        self.assertTrue(wait_for(lambda: "Communication lost" in self.mail_texts(), 10), self.diagnosis())
        self.assertLess(time.monotonic() - started, SILENCE_SECONDS + 10)
        lines = [line for line in self.root.read_output().splitlines() if self.ups.link in line]
        self.assertEqual(len(lines), 1, self.diagnosis())
        self.assertIn(reason, lines[0])

        # Nothing more while it stays shut.
        time.sleep(4)
        self.assertEqual(self.rows(COMM_LOST), 1, self.diagnosis())
        self.assertEqual(self.mail_texts().count("Communication lost"), 1, self.diagnosis())

        make_openable()
        self.assertTrue(self.takes_link(self.root), self.diagnosis())
        self.assertTrue(wait_for(lambda: self.rows(COMM_NORMAL) == 1, 10), self.diagnosis())
        self.assertTrue(wait_for(lambda: "Communication established" in self.mail_texts(), 10), self.diagnosis())
        self.assertEqual(self.rows(COMM_LOST), 1, self.diagnosis())
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.diagnosis())


class MissingDevice(UnopenablePort):
    def test_missing_device(self):
        device = self.ups.device
        os.unlink(self.ups.link)
        os.chown(device, self.uid, -1)
        self.configure(self.ups.link)
        self.check_lost_then_established("there is no such device",
                                         lambda: os.symlink(device, self.ups.link))


class DeviceOnlyRootMayOpen(UnopenablePort):
    def test_device_only_root_may_open(self):
        os.chown(self.ups.device, 0, 0)
        os.chmod(self.ups.device, 0o600)
        self.configure(self.ups.link)
        self.check_lost_then_established("this account may not open it",
                                         lambda: os.chown(self.ups.device, self.uid, -1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
