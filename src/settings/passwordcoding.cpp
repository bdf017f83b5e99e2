/*
 * Codes the stored mail password: the value's bytes are zero-filled to whole 16-byte blocks, the
 * first block is enciphered with AES-128, and the buffer is stored as Base64 text. The key text is
 * loaded once per process, and decoding takes off the zero fill again.
 */
#include "settings/passwordcoding.h"

#include "log/logcategories.h"
#include "settings/aes.h"
#include "passwordkey.h"

#include <QtGlobal>
#include <cstring>

namespace {

constexpr int kBlock = 16;

// Accepts exactly 32 bytes, each printable ASCII from 0x20 to 0x7e.
bool isKeyText(const QByteArray &key)
{
    if (key.size() != 2 * kBlock)
        return false;
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

QByteArray loadKeyConstant()
{
    const QByteArray fromEnvironment = qgetenv("TOLVANE_PASSWORD_KEY");
    if (!fromEnvironment.isEmpty()) {
        if (isKeyText(fromEnvironment))
            return fromEnvironment;
        // Never print the value itself.
        qCWarning(lcSettings, "TOLVANE_PASSWORD_KEY is not 32 printable ASCII characters; using the built-in password key");
    }
    return QByteArrayLiteral(TOLVANE_DEFAULT_PASSWORD_KEY);
}

Aes::Context makeContext()
{
    const QByteArray key = passwordKeyConstant();
    Aes::Context context;
    // The first 16 characters of the key text are the AES key and the last 16 the IV.
    Aes::init(&context, reinterpret_cast<const uint8_t *>(key.constData()),
              reinterpret_cast<const uint8_t *>(key.constData()) + kBlock);
    return context;
}

QByteArray toBytes(const QVariant &value)
{
    // A byte array is used as it is; anything else is taken as text in UTF-8.
    if (value.userType() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

} // namespace

QByteArray passwordKeyConstant()
{
    // Loaded at the first call only, so a later change to the environment has no effect in this
    // process.
    static const QByteArray key = loadKeyConstant();
    return key;
}

QVariant encodePassword(const QVariant &value)
{
    const QByteArray plain = toBytes(value);
    if (plain.isEmpty())
        return QByteArray();

    // Rounds up to whole blocks: 17 bytes give (17 + 15) / 16 * 16 = 32.
    const int length = (plain.size() + kBlock - 1) / kBlock * kBlock;
    QByteArray buffer(length, '\0');
    std::memcpy(buffer.data(), plain.constData(), static_cast<size_t>(plain.size()));

    const Aes::Context context = makeContext();
    Aes::encryptBlock(&context, reinterpret_cast<uint8_t *>(buffer.data()));
    return buffer.toBase64();
}

QVariant decodePassword(const QVariant &value)
{
    const QByteArray stored = toBytes(value);
    if (stored.isEmpty())
        return QByteArray();

    QByteArray buffer = QByteArray::fromBase64(stored);
    // A value written by encodePassword always holds at least one whole block.
    // Anything shorter was edited by hand: there is nothing to decipher, so
    // it reads as an empty password.
    if (buffer.size() < kBlock)
        return QByteArray();

    const Aes::Context context = makeContext();
    Aes::decryptBlock(&context, reinterpret_cast<uint8_t *>(buffer.data()));

    // "abc" comes back as 3 bytes and 13 zeros and is cut at the first zero; a 16-byte password
    // has no zero fill and is returned whole.
    if (buffer.at(buffer.size() - 1) != '\0')
        return buffer;
    return buffer.left(buffer.indexOf('\0'));
}
