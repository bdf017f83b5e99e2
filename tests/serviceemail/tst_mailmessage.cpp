#include "common/testsupport.h"
#include "serviceemail/mailmessage.h"

#include <QTest>

// Header texts of plain ASCII fold at their blanks: every line stays within 78
// characters where a blank allows it, a blank at the very start of the text
// as much as any other, and unfolding gives the header back as it was.
class TestMailMessage : public QObject
{
    Q_OBJECT
private slots:
    void foldsAtEveryBlank_data()
    {
        QTest::addColumn<bool>("sender");  // the sender's name, else the subject
        QTest::addColumn<QString>("text");
        const QString word(75, QLatin1Char('x'));
        const QString words = QStringLiteral("DC bus over voltage ").repeated(10).trimmed();
        for (const bool sender : {false, true}) {
            const char *header = sender ? "From" : "Subject";
            QTest::addRow("%s, a blank, then a long word", header) << sender << " " + word;
            QTest::addRow("%s, two blanks, then a long word", header) << sender << "  " + word;
            QTest::addRow("%s, a blank, then words", header) << sender << " " + words;
            QTest::addRow("%s, words", header) << sender << words;
        }
    }
    void foldsAtEveryBlank()
    {
        QFETCH(bool, sender);
        QFETCH(QString, text);
        const QByteArray address = "<ups@example.org>";
        const QByteArray name = sender ? "From: " : "Subject: ";
        const QByteArray header = name
            + (sender ? MailHeaders::mailbox(text, QString::fromLatin1(address.mid(1, address.size() - 2)), name.size())
                      : MailHeaders::subject(text, name.size()));
        const QList<QByteArray> lines = header.split('\n');
        QVERIFY2(lines.size() > 1, header.constData());
        for (QByteArray line : lines) {
            line.chop(line.endsWith('\r') ? 1 : 0);
            // The sender's address may stand behind the last word.
            const int behind = sender && line.endsWith(address) ? address.size() : 0;
            QVERIFY2(line.size() - behind <= 78, line.constData());
            QVERIFY2(!line.trimmed().isEmpty(), header.constData());
        }
        QByteArray unfolded = header;
        unfolded.replace("\r\n", "");
        QCOMPARE(unfolded, name + text.toLatin1() + (sender ? address : QByteArray()));
    }
};

TOLVANE_TEST_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
