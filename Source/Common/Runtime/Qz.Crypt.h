#pragma once

// The string cipher: AES in CBC mode over zero-filled buffers, with the cipher
// text carried as single-line Base64. Settings files hold texts enciphered this
// way, so the output must stay byte-for-byte what earlier runs wrote.

#include <QtCore/QString>

class TCrypt
{
public:
    TCrypt() = delete;

    // Enciphers the UTF-8 bytes of Value, padded with zero bytes to a multiple of
    // 16 (one block for the empty text). The key size follows the number of
    // UTF-16 code units of Key: up to 16 gives AES-128, up to 24 AES-192, more
    // AES-256, each taken from the front of the zero-filled key buffer. Only the
    // first 16 bytes of the (zero-filled) vector buffer are used.
    static QString Encrypt(const QString& AValue, const QString& AKey, const QString& AIv);

    // Reverses Encrypt: trailing U+0000 characters are dropped from the result.
    // Line breaks in Value are ignored. Text that is not Base64, or whose decoded
    // length is zero or not a multiple of the 16-byte block, gives the empty
    // text; nothing is read past the decoded bytes. A wrong key or vector gives
    // some other text; nothing detects that.
    static QString Decrypt(const QString& AValue, const QString& AKey, const QString& AIv);
};
