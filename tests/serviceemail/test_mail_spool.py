#!/usr/bin/python3
"""Alarm mails as users meet them, with the programs run as processes from a
program folder of their own, the simulated UPS and a real SMTP server:

- the service mails a mains failure and its return to every recipient, also
  to addresses with a long top-level name or a hyphen;
- a mail that waits for a server that is down outlives the program: kept at
  a SIGTERM with a line, or on disk when the program is killed right after
  the alarm's row; the next program to hold the mail service (the service
  again, or the desktop program) sends it once, with its Message-ID and Date;
  a spool file that cannot be read is set aside with a line;
- both programs at once each keep their own waiting mails, and the mails of
  the one that ends (the desktop program, at a SIGTERM) go out from the
  other, each once.

    test_mail_spool.py TOLVANESVC WENDRA [TestClass]
"""
import base64
import email.utils
import glob
import json
import os
import signal
import socket
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "service"))
from servicerig import DesktopProgram, SmtpServer, wait_for, with_peers, write_config  # noqa: E402

SERVICE = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"
DESKTOP = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/wendra"

MAINS_FAULT = 2  # alarm code of a mains failure
FAILED, NORMAL = "10001000", "00001000"  # UPS status bits: mains failed, mains back
FAILURE_TEXT = "Input voltage fault"
RETURN_TEXT = "Input voltage returns to normal"
RECIPIENTS = ["ops@example.test", "b.oss@my-company.com"]
# The link's first reply raises this event; whether its mail comes depends on
# whether the recipients were in the table by then.
LINK_TEXT = "Communication established"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class MailRig(unittest.TestCase):
    """The service (and the desktop program beside it) in one program folder,
    the UPS on the line, the recipients in the table; the SMTP server comes
    up on a port fixed beforehand, when a case starts it."""

    def setUp(self):
        with_peers(self, SERVICE, desktop=DESKTOP)
        self.port = free_port()
        self.smtp = None
        self.desktop = DesktopProgram(self.root)
        self.addCleanup(self.desktop.end, signal.SIGKILL)
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": self.port,
                      "userName": "Tolvane", "userAddr": "ups@example.com", "encrypt": 0},
            "shutdown": {"enable": False},
        })
        # The tables and the recipients before the first start: the first
        # mail already goes to both.
        self.root.start()
        self.assertTrue(wait_for(self.root.tables_ready, 10), self.diagnosis())
        for address in RECIPIENTS:
            self.root.execute("insert into email_user(user) values(?)", (address,))

    def start_smtp(self):
        self.smtp = SmtpServer("--port", str(self.port))
        self.addCleanup(self.smtp.stop)

    def diagnosis(self):
        desktop = self.desktop.log() if os.path.isdir(os.path.join(self.root.dir, "log")) else ""
        return "service output:\n%s\ndesktop log:\n%s\nalarm rows: %s\nmails: %s\nspool: %s" % (
            self.root.read_output()[-6000:], desktop[-4000:], self.root.query("select dateTime, alarm from alarm"),
            [(m["subject"], self.text(m), m["rcpt_tos"]) for m in self.mails()],
            os.listdir(self.spool_folder()) if os.path.isdir(self.spool_folder()) else None)

    @staticmethod
    def text(mail):
        return base64.b64decode(mail["body"]).decode(errors="replace").split("\r\n")[0]

    def mails(self, text=None):
        if self.smtp is None:
            return []
        return [m for m in self.smtp.mails() if text is None or self.text(m) == text]

    def spool_folder(self):
        return os.path.join(self.root.dir, "data", "mailspool")

    def spooled(self):
        """{spool file name: [mail, ...]} of the spool files there are."""
        result = {}
        for path in glob.glob(os.path.join(self.spool_folder(), "*.spool")):
            try:
                with open(path) as f:
                    result[os.path.basename(path)] = json.load(f)["mails"]
            except (OSError, ValueError):
                pass
        return result

    def spooled_texts(self):
        """The first lines of the spooled mails, per file, but the link's event."""
        per_file = [sorted(m["body"].split("\r\n")[0] for m in mails if not m["body"].startswith(LINK_TEXT))
                    for mails in self.spooled().values()]
        return sorted(texts for texts in per_file if texts)

    def takes_link(self, program, seconds=15):
        return wait_for(lambda: program.holds(self.ups.device), seconds)

    def mails_once(self, texts):
        """Each of texts arrives, and a moment later still once."""
        self.assertTrue(wait_for(lambda: all(self.mails(t) for t in texts), 20), self.diagnosis())
        time.sleep(1.5)
        for text in texts:
            self.assertEqual(len(self.mails(text)), 1, self.diagnosis())

    def assert_same_mail(self, mail, spooled):
        self.assertEqual(mail["headers"]["Message-ID"], spooled["messageId"])
        date = email.utils.parsedate_to_datetime(mail["headers"]["Date"])
        self.assertEqual(int(date.timestamp()), int(spooled["date"] // 1000))


class EveryRecipient(MailRig):
    def test_mains_failure_and_its_return_reach_both_recipients(self):
        self.start_smtp()
        self.assertTrue(self.takes_link(self.root), self.diagnosis())
        for status, text in ((FAILED, FAILURE_TEXT), (NORMAL, RETURN_TEXT)):
            self.ups.set(status=status)
            self.assertTrue(wait_for(lambda: self.mails(text), 10), self.diagnosis())
            mail = self.mails(text)[0]
            self.assertEqual(mail["rcpt_tos"], RECIPIENTS, self.diagnosis())
            self.assertEqual(mail["headers"]["To"], ", ".join(RECIPIENTS))
        self.assertNotIn("is not a valid e-mail address", self.root.read_output())


class KeptAtAStop(MailRig):
    def test_sigterm_keeps_the_mail_for_the_next_start(self):
        self.assertTrue(self.takes_link(self.root), self.diagnosis())
        self.ups.set(status=FAILED)
        self.assertTrue(wait_for(lambda: "cannot take mail now" in self.root.read_output()
                                 and self.spooled_texts() == [[FAILURE_TEXT]], 10), self.diagnosis())
        self.assertEqual(self.root.stop(signal.SIGTERM), 0, self.diagnosis())
        output = self.root.read_output()
        self.assertRegex(output, r'the mail "UPS Alarm" \(%s\) of [-0-9: ]+ is not sent yet; it is kept for later in '
                         % FAILURE_TEXT)
        files = self.spooled()
        self.assertEqual(len(files), 1, self.diagnosis())
        name, kept = next(iter(files.items()))
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.spool_folder(), name)).st_mode), 0o600)
        kept = [m for m in kept if m["body"].startswith(FAILURE_TEXT)][0]
        self.assertEqual(kept["to"], RECIPIENTS)

        # A spool file of another run that cannot be read lies beside it.
        damaged = os.path.join(self.spool_folder(), "tolvanesvc-1-0badf00d.spool")
        with open(damaged, "w") as f:
            f.write('{"format": 1, "mails": [{"kind": "alarm", "subj')

        self.start_smtp()
        self.root.start()
        self.mails_once([FAILURE_TEXT])
        mail = self.mails(FAILURE_TEXT)[0]
        self.assertEqual(mail["rcpt_tos"], RECIPIENTS)
        self.assert_same_mail(mail, kept)
        output = self.root.read_output()
        self.assertIn('the mail "UPS Alarm" (%s) of' % FAILURE_TEXT, output)
        self.assertIn("kept by a program that has ended, is sent", output)
        self.assertIn("the mail spool %s cannot be read (it is not JSON" % damaged, output)
        self.assertIn("it is set aside as %s" % damaged[:-len(".spool")] + ".damaged", output)
        self.assertFalse(os.path.exists(damaged))
        self.assertEqual(self.root.count("alarm", "where alarm = ?", (MAINS_FAULT,)), 1)
        self.assertTrue(wait_for(lambda: not self.spooled_texts(), 5), self.diagnosis())

    def test_sigkill_right_after_the_alarm_row_loses_no_mail(self):
        self.assertTrue(self.takes_link(self.root), self.diagnosis())
        self.ups.set(status=FAILED)
        self.assertTrue(wait_for(lambda: self.root.count("alarm", "where alarm = ?", (MAINS_FAULT,)) == 1, 10, 0.01),
                        self.diagnosis())
        time.sleep(0.1)
        self.root.stop(signal.SIGKILL)
        raised = self.root.query("select dateTime from alarm where alarm = ?", (MAINS_FAULT,))[0][0]

        # The desktop program starts next, with the server up: it takes over
        # what the killed service kept and sends it.
        self.start_smtp()
        self.desktop.start()
        self.mails_once([FAILURE_TEXT])
        mail = self.mails(FAILURE_TEXT)[0]
        self.assertEqual(mail["rcpt_tos"], RECIPIENTS)
        date = email.utils.parsedate_to_datetime(mail["headers"]["Date"])
        self.assertLessEqual(abs(date.timestamp() - time.mktime(
            time.strptime(raised, "%Y-%m-%d %H:%M:%S"))), 1.5, (mail["headers"]["Date"], raised))
        self.assertIn("kept by a program that has ended, is sent", self.desktop.log())


class TwoPrograms(MailRig):
    def test_each_keeps_its_own_and_the_survivor_sends_the_others_once(self):
        self.assertTrue(self.takes_link(self.root), self.diagnosis())
        self.ups.set(status=FAILED)
        self.assertTrue(wait_for(lambda: self.spooled_texts() == [[FAILURE_TEXT]], 10), self.diagnosis())

        # The desktop program takes the link and raises the return of the
        # mains itself; the service's mail stays the service's.
        self.desktop.start()
        self.assertTrue(self.takes_link(self.desktop), self.diagnosis())
        self.ups.set(status=NORMAL)
        self.assertTrue(wait_for(lambda: self.spooled_texts() == [[FAILURE_TEXT], [RETURN_TEXT]], 10),
                        self.diagnosis())

        # The server comes back, and the desktop program ends (SIGTERM, as at
        # the end of a session) before its next attempt, keeping its mail: the
        # service takes it over and tries it at once, with its own waiting
        # mail, each once.
        self.start_smtp()
        self.desktop.end(signal.SIGTERM)
        self.assertEqual(self.desktop.proc.returncode, 0, self.diagnosis())
        self.assertRegex(self.desktop.log(), r'the mail "UPS Alarm" \(%s\) of [-0-9: ]+ is not sent yet; it is kept '
                         r'for later in ' % RETURN_TEXT)
        self.mails_once([FAILURE_TEXT, RETURN_TEXT])
        self.assertTrue(wait_for(lambda: not self.spooled_texts(), 5), self.diagnosis())
        self.assertIn("taken over", self.root.read_output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
