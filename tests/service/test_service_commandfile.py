#!/usr/bin/python3
"""tolvanesvc -e at the end of a mains-failure countdown and the command file it
is given: a file whose text another user chose, though the kernel shows it as
root's (the command line of a root process), is refused and nothing runs; a
trusted script runs by the path it was given, so it knows where it lies."""
import os
import signal
import subprocess
import sys
import unittest

from servicerig import ServiceRoot, Ups, wait_for, write_config

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"

# A mains failure below the capacity threshold: a ten-second countdown.
COUNTDOWN_SECONDS = 10


class CommandFile(unittest.TestCase):
    def setUp(self):
        self.root = ServiceRoot(PROGRAM)
        self.ups = Ups(self.root.dir)
        self.chooser = None
        self.folder = os.path.join(self.root.dir, "commands")
        os.makedirs(self.folder, mode=0o755)
        os.chmod(self.root.dir, 0o755)
        self.command = os.path.join(self.folder, "on-shutdown.sh")
        self.marker = os.path.join(self.root.dir, "command-ran")
        # 30 % capacity, below the 50 % threshold.
        self.ups.set(status="00000000", bp=300)
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400},
            "shutdown": {"enable": True, "mainFaultTime": 1, "battLowTime": 1, "mainFaultCapacity": 50,
                         "UPSOff": False, "execEnable": True, "execTime": 0, "execFile": self.command,
                         "osOff": False},
        })

    def tearDown(self):
        if self.chooser and self.chooser.poll() is None:
            self.chooser.kill()
            self.chooser.wait()
        self.root.stop(signal.SIGKILL, 5)
        self.ups.stop()
        self.root.remove()

    def diagnosis(self):
        return "service output:\n%s" % self.root.read_output()

    def countdown_ends(self):
        """Mains fails until the countdown has run out and the command file was
        dealt with, then comes back."""
        seen = self.root.read_output().count("Execute command file:")
        self.ups.set(status="10000000")
        self.assertTrue(wait_for(lambda: self.root.read_output().count("Execute command file:") > seen,
                                 COUNTDOWN_SECONDS + 8), self.diagnosis())
        self.assertTrue(wait_for(lambda: "Command file \"%s\"" % self.command in
                                 self.root.read_output().split("Execute command file:")[-1], 5), self.diagnosis())
        back = self.ups.commands().count("Q1")
        self.ups.set(status="00000000")
        # Two status replies after the return: the service has seen it.
        self.assertTrue(wait_for(lambda: self.ups.commands().count("Q1") >= back + 2, 8), self.diagnosis())

    def test_a_root_process_command_line_is_refused_and_a_trusted_script_knows_its_path(self):
        # A process of root's whose command line the test chose: as root's as
        # /proc shows it, with a text that runs a command when a shell reads it.
        text = "echo ran > '%s'\n" % self.marker
        self.chooser = subprocess.Popen(["bash", "-c", 'exec -a "$0" sleep 60', text])
        cmdline = "/proc/%d/cmdline" % self.chooser.pid

        def chosen():
            with open(cmdline, "rb") as f:
                return f.read().startswith(text.encode())
        self.assertTrue(wait_for(chosen, 5))
        os.symlink(cmdline, self.command)

        self.root.start()
        since = 0.0
        self.assertTrue(wait_for(lambda: "Q1" in self.ups.commands(since), 8), self.diagnosis())
        self.countdown_ends()
        self.assertFalse(os.path.exists(self.marker), self.diagnosis())
        self.assertIn("Command file \"%s\" not run: it lies on procfs" % self.command, self.root.read_output())

        # The same path now names a trusted script that reads a file beside
        # itself: it sees the path it was given as its own.
        with open(os.path.join(self.folder, "beside.txt"), "w") as f:
            f.write("found beside\n")
        script = os.path.join(self.folder, "script.new")
        with open(script, "w") as f:
            f.write('#!/bin/sh\n{ echo "$0"; cat "$(dirname "$0")/beside.txt"; } > \'%s\'\n' % self.marker)
        os.chmod(script, 0o700)
        os.rename(script, self.command)
        self.countdown_ends()
        self.assertTrue(wait_for(lambda: os.path.exists(self.marker), 5), self.diagnosis())
        with open(self.marker) as f:
            self.assertEqual(f.read(), "%s\nfound beside\n" % self.command)


if __name__ == "__main__":
    unittest.main(verbosity=2)
