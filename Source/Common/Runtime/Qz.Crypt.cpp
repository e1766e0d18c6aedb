/*
 * Runs AES in CBC mode through OpenSSL's EVP interface with the library's padding turned off, so
 * ZeroFilled sizes every buffer instead. Encrypt zero-fills the UTF-8 text to whole 16-byte
 * blocks, enciphers it with RunCipher and returns Base64; Decrypt reverses this and drops trailing
 * zero characters. RunCipher builds a TKeyBuffer, which zero-fills the key, picks the AES size and
 * wipes the key bytes when destroyed.
 */
#include "Qz.Crypt.h"

#include "Qz.System.h"

#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

constexpr int BlockSize = 16;
constexpr int KeyBufferUnit = 32;

// Bytes of a text followed by zero bytes up to the smallest positive multiple
// of Unit that holds them.
QByteArray ZeroFilled(const QString& AText, int AUnit)
{
    QByteArray bytes = AText.toUtf8();
    // Empty text still gets one full unit; otherwise the size rounds up, so 3 bytes with unit 16
    // become 16 and 17 bytes become 32.
    const qsizetype size = bytes.isEmpty() ? AUnit : (bytes.size() + AUnit - 1) / AUnit * AUnit;
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// The key buffer holds the key text; it is wiped when the cipher is done with it.
class TKeyBuffer
{
public:
    explicit TKeyBuffer(const QString& AKey)
        : FBytes(ZeroFilled(AKey, KeyBufferUnit))
        , FCipher(CipherFor(AKey))
    {
    }
    ~TKeyBuffer() { OPENSSL_cleanse(FBytes.data(), FBytes.size()); }
    TKeyBuffer(const TKeyBuffer&) = delete;
    TKeyBuffer& operator=(const TKeyBuffer&) = delete;

    const unsigned char* Data() const
    {
        return reinterpret_cast<const unsigned char*>(FBytes.constData());
    }
    const EVP_CIPHER* Cipher() const { return FCipher; }

private:
    // The key size follows the length of the key text in characters, not in bytes.
    static const EVP_CIPHER* CipherFor(const QString& AKey)
    {
        // Counts UTF-16 code units, so a 20-character key selects AES-192, which reads the first
        // 24 bytes of its buffer of at least 32.
        if (AKey.size() <= 16)
            return EVP_aes_128_cbc();
        if (AKey.size() <= 24)
            return EVP_aes_192_cbc();
        return EVP_aes_256_cbc();
    }

    QByteArray FBytes;
    const EVP_CIPHER* FCipher;
};

QByteArray RunCipher(const QByteArray& AInput, const QString& AKey, const QString& AIv,
                     bool AEncipher)
{
    const TKeyBuffer key(AKey);
    const QByteArray vector = ZeroFilled(AIv, BlockSize);

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    QByteArray output(AInput.size() + BlockSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(AInput.constData());
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(vector.constData());
    const bool ok = context
        && EVP_CipherInit_ex(context.get(), key.Cipher(), nullptr, key.Data(), iv,
                             AEncipher ? 1 : 0)
        && EVP_CIPHER_CTX_set_padding(context.get(), 0)
        && EVP_CipherUpdate(context.get(), out, &written, in, int(AInput.size()))
        && EVP_CipherFinal_ex(context.get(), out + written, &finalWritten);
    if (!ok)
        throw EInvalidOperation(QStringLiteral("The AES cipher could not be run"));
    output.truncate(written + finalWritten);
    return output;
}

} // namespace

QString TCrypt::Encrypt(const QString& AValue, const QString& AKey, const QString& AIv)
{
    const QByteArray cipherText = RunCipher(ZeroFilled(AValue, BlockSize), AKey, AIv, true);
    return QString::fromLatin1(cipherText.toBase64());
}

QString TCrypt::Decrypt(const QString& AValue, const QString& AKey, const QString& AIv)
{
    QByteArray base64 = AValue.toLatin1();
    base64.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded
        = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Only whole blocks can be deciphered; anything else was not written by Encrypt.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % BlockSize != 0)
        return QString();

    QString plain = QString::fromUtf8(RunCipher(decoded.decoded, AKey, AIv, false));
    qsizetype end = plain.size();
    // Removes the zero fill that Encrypt added; a text that really ended in U+0000 loses those
    // characters too.
    while (end > 0 && plain.at(end - 1) == QChar(u'\0'))
        --end;
    plain.truncate(end);
    return plain;
}
