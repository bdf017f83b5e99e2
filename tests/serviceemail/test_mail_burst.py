#!/usr/bin/python3
"""tolvanesvc -e run from its own data root, watching the simulated UPS, mails
a burst of alarms whole: every fault bit of both fault groups set and cleared
(374 alarms and events within seconds) reaches an SMTP server that takes
0.3 s to greet each session, every mail once and in the order of the alarms,
over a few sessions."""
import base64
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "service"))
from servicerig import wait_for, with_peers, write_config  # noqa: E402

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/tolvanesvc"

SIGNATURE = "\r\n\t\t\t\tFrom Wendra"
RETURNED = "Returned from: "
# Fault bits with a text: group 1 has 106, group 2 has 81.
PHASES = [(1, 0xFFFF, 106), (1, 0, 106), (2, 0xFFFF, 81), (2, 0, 81)]


class MailBurst(unittest.TestCase):
    def setUp(self):
        with_peers(self, PROGRAM, smtp=["--greet-delay", "0.3"])

    def diagnosis(self):
        return "service output:\n%s\nalarm rows: %d, mails: %d, sessions: %d" % (
            self.root.read_output()[-3000:], self.root.count("alarm"), len(self.smtp.mails()),
            len(self.smtp.events("connect")))

    def texts(self):
        result = []
        for mail in self.smtp.mails():
            body = base64.b64decode(mail["body"]).decode()
            self.assertTrue(body.endswith(SIGNATURE), body)
            result.append(body[:-len(SIGNATURE)])
        return result

    def test_burst_of_alarms_arrives_whole_and_in_order(self):
        write_config(self.root.config, {
            "ups": {"commType": 1, "comPort": self.ups.link, "baudRate": 2400},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": self.smtp.port,
                      "userName": "Tolvane", "userAddr": "ups@example.com", "encrypt": 0},
        })
        self.root.start()
        self.assertTrue(wait_for(self.root.tables_ready, 10), self.diagnosis())
        self.root.execute("insert into email_user(user) values(?)", ("operator@example.com",))
        self.assertTrue(wait_for(lambda: "A1" in self.ups.commands(), 10), self.diagnosis())
        # What came before the faults (the link's own events) is no part of the burst.
        self.assertTrue(wait_for(lambda: self.root.count("alarm") == len(self.smtp.mails()), 10), self.diagnosis())
        before = len(self.smtp.mails())
        rows = self.root.count("alarm")

        for group, word, count in PHASES:
            rows += count
            self.ups.set(faultGroup=group, faultWords=[word] * 13)
            self.assertTrue(wait_for(lambda: self.root.count("alarm") >= rows, 15), self.diagnosis())
        self.assertEqual(self.root.count("alarm"), rows, self.diagnosis())

        total = sum(count for _, _, count in PHASES)
        self.assertTrue(wait_for(lambda: len(self.smtp.mails()) >= before + total, 60), self.diagnosis())
        texts = self.texts()[before:]
        self.assertEqual(len(texts), total, self.diagnosis())
        self.assertTrue(all(m["rcpt_tos"] == ["operator@example.com"] for m in self.smtp.mails()))

        # In the order of the alarms: each group's faults, then their returns
        # in the same order.
        start = 0
        for group in (0, 2):
            raised = texts[start:start + PHASES[group][2]]
            cleared = texts[start + PHASES[group][2]:start + 2 * PHASES[group][2]]
            self.assertFalse(any(t.startswith(RETURNED) for t in raised), raised)
            self.assertEqual(cleared, [RETURNED + t for t in raised])
            start += 2 * PHASES[group][2]
        # Several messages a session: a handful of sessions, not one a mail.
        self.assertLessEqual(len(self.smtp.events("connect")), 12, self.diagnosis())


if __name__ == "__main__":
    unittest.main(verbosity=2)
