#include "settings/aes.h"
#include "settings/passwordcoding.h"

#include <QtTest>

class TestPasswordCoding : public QObject
{
    Q_OBJECT
private slots:
    void aesMatchesFips197Vector()
    {
        uint8_t key[16], iv[16] = {}, block[16];
        for (int i = 0; i < 16; ++i) {
            key[i] = static_cast<uint8_t>(i);
            block[i] = static_cast<uint8_t>(i * 0x11);
        }
        Aes::Context context;
        Aes::init(&context, key, iv);
        Aes::encryptBlock(&context, block);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 16).toHex(),
                 QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
        Aes::decryptBlock(&context, block);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 16).toHex(),
                 QByteArray("00112233445566778899aabbccddeeff"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("storedLength");  // Base64 characters
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one byte") << QStringLiteral("x") << 24;
        QTest::newRow("secret") << QStringLiteral("secret") << 24;
        QTest::newRow("16 bytes") << QStringLiteral("0123456789abcdef") << 24;
        QTest::newRow("17 bytes") << QStringLiteral("0123456789abcdefg") << 44;
        QTest::newRow("32 bytes") << QStringLiteral("0123456789abcdef0123456789ABCDEF") << 44;
        // 8 and 9 characters, 16 and 17 UTF-8 bytes: the block length counts bytes.
        QTest::newRow("non-ASCII, one block") << QStringLiteral("пароль№1") << 24;
        QTest::newRow("non-ASCII, two blocks") << QStringLiteral("пароль№12") << 44;
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        QFETCH(int, storedLength);
        const QVariant stored = encodePassword(password);
        QCOMPARE(stored.userType(), int(QMetaType::QByteArray));
        QCOMPARE(stored.toByteArray().size(), storedLength);
        QCOMPARE(QString::fromUtf8(decodePassword(stored).toByteArray()), password);
        // Read back as text (as a settings import writes it), it decodes the same.
        QCOMPARE(QString::fromUtf8(decodePassword(QString::fromLatin1(stored.toByteArray())).toByteArray()), password);
    }

    void storedFormIsFixed()
    {
        QCOMPARE(encodePassword(QStringLiteral("secret")).toByteArray(), QByteArray("hzbPijlW9CmZvzPjmkZ/7w=="));
        // Only the first block is enciphered: the 17th byte and its zero fill stay plain.
        const QByteArray stored = QByteArray::fromBase64(encodePassword(QStringLiteral("0123456789abcdefg")).toByteArray());
        QCOMPARE(stored.mid(16), QByteArray("g") + QByteArray(15, '\0'));
    }

    void malformedStoredValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("no Base64 characters") << QByteArray("!!!!");
        QTest::newRow("three bytes") << QByteArray("AAAA");
        QTest::newRow("fifteen bytes") << QByteArray(15, 'A').toBase64();
        QTest::newRow("one character") << QByteArray("Q");
    }
    void malformedStoredValue()
    {
        QFETCH(QByteArray, stored);
        QCOMPARE(decodePassword(stored).toByteArray(), QByteArray());
    }

    // A hand-edited block deciphers to whatever it deciphers to, and that is
    // what the reader gets: bytes that, enciphered again, give back the same
    // stored text. Characters outside the Base64 alphabet are skipped.
    void garbageBlockDecodesToItsDecipheredBytes()
    {
        const QByteArray stored = QByteArray(16, '\x5a').toBase64();
        const QByteArray decoded = decodePassword(stored).toByteArray();
        QCOMPARE(decoded.size(), 16); // its last byte is not zero: nothing is cut
        QCOMPARE(encodePassword(decoded).toByteArray(), stored);

        QByteArray spoilt = stored;
        spoilt.insert(4, "!\n ").insert(12, "*");
        QCOMPARE(decodePassword(spoilt).toByteArray(), decoded);
    }
};

QTEST_GUILESS_MAIN(TestPasswordCoding)
#include "tst_passwordcoding.moc"
