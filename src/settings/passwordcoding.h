#pragma once

#include <QByteArray>
#include <QVariant>

// Coders of the stored mail password: the password bytes zero-filled to whole
// 16-byte blocks, the first block enciphered with AES-128, the buffer in Base64.
QVariant encodePassword(const QVariant &value);
QVariant decodePassword(const QVariant &value);

// The 32-character key text: the build's default, or TOLVANE_PASSWORD_KEY from
// the environment when that holds exactly 32 ASCII characters.
QByteArray passwordKeyConstant();
