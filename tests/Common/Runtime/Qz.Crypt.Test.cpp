#include "Qz.Crypt.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

const QString Key = QStringLiteral("12345678");
const QString Vector = QStringLiteral("abcdefghijklmnop");

// AES-CBC without padding on already zero-filled buffers, straight from OpenSSL,
// to check which key size and which key and vector bytes the cipher uses.
QByteArray ReferenceCipher(const EVP_CIPHER* ACipher, const QByteArray& AKey,
                           const QByteArray& AVector, const QByteArray& AData)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    QByteArray out(AData.size() + 16, '\0');
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(context, ACipher, nullptr,
                       reinterpret_cast<const unsigned char*>(AKey.constData()),
                       reinterpret_cast<const unsigned char*>(AVector.constData()));
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                      reinterpret_cast<const unsigned char*>(AData.constData()), int(AData.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    out.truncate(written + last);
    return out;
}

QByteArray Padded(const QByteArray& ABytes, int ASize)
{
    return ABytes + QByteArray(ASize - ABytes.size(), '\0');
}

} // namespace

TEST(CryptTest, KnownAnswers)
{
    struct Case
    {
        QString plain;
        QString cipher;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("RNIh+g6w5N6G3TtO2G0oRQ==")},
        {QStringLiteral("hello"), QStringLiteral("M/BdBzCXiiNaIG6lUVNvKA==")},
        {QStringLiteral("0123456789abcdef"), QStringLiteral("sLCTYMIchrj+QVwoPrqAkA==")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCrypt::Encrypt(c.plain, Key, Vector), c.cipher) << c.plain.toStdString();
        EXPECT_EQ(TCrypt::Decrypt(c.cipher, Key, Vector), c.plain) << c.plain.toStdString();
    }
}

TEST(CryptTest, CipherTextLengthFollowsWholeBlocks)
{
    EXPECT_EQ(TCrypt::Encrypt(QString(16, u'x'), Key, Vector).size(), 24);
    EXPECT_EQ(TCrypt::Encrypt(QString(17, u'x'), Key, Vector).size(), 44);
    EXPECT_FALSE(TCrypt::Encrypt(QString(40, u'x'), Key, Vector).contains(u'\n'));
}

TEST(CryptTest, KeySizeFollowsTheKeyLengthInCharacters)
{
    const QByteArray data = Padded("hello", 16);
    const QByteArray vector = "abcdefghijklmnop";
    struct Case
    {
        QString key;
        const EVP_CIPHER* cipher;
    };
    const Case cases[] = {
        {QString(16, u'k'), EVP_aes_128_cbc()},
        {QString(17, u'k'), EVP_aes_192_cbc()},
        {QString(24, u'k'), EVP_aes_192_cbc()},
        {QString(25, u'k'), EVP_aes_256_cbc()},
        // Two bytes per character: 17 characters still mean AES-192.
        {QString(17, QChar(0x00E9)), EVP_aes_192_cbc()},
    };
    for (const Case& c : cases) {
        const QByteArray keyBuffer = Padded(c.key.toUtf8(), c.key.toUtf8().size() > 32 ? 64 : 32);
        const QString expected
            = QString::fromLatin1(ReferenceCipher(c.cipher, keyBuffer, vector, data).toBase64());
        EXPECT_EQ(TCrypt::Encrypt(QStringLiteral("hello"), c.key, Vector), expected)
            << c.key.size();
    }
}

TEST(CryptTest, VectorIsZeroFilledAndCutToOneBlock)
{
    const QByteArray key = Padded("12345678", 32);
    const QByteArray data = Padded("hello", 16);
    EXPECT_EQ(TCrypt::Encrypt(QStringLiteral("hello"), Key, QStringLiteral("abc")),
              QString::fromLatin1(
                  ReferenceCipher(EVP_aes_128_cbc(), key, Padded("abc", 16), data).toBase64()));
    EXPECT_EQ(TCrypt::Encrypt(QStringLiteral("hello"), Key, Vector + QStringLiteral("tail")),
              TCrypt::Encrypt(QStringLiteral("hello"), Key, Vector));
}

TEST(CryptTest, RoundTrips)
{
    const QString texts[] = {
        QStringLiteral("shpat_0123456789abcdef0123456789abcdef"),
        QStringLiteral("Grüße, café, Ωmega, 東京"),
        QStringLiteral("emoji \U0001F600 in a token"),
        QString(33, u'z'),
    };
    const QString keys[]
        = {Key, QString(20, u'q'), QStringLiteral("Schlüssel mit mehr als 24 Zeichen")};
    for (const QString& key : keys) {
        for (const QString& text : texts)
            EXPECT_EQ(TCrypt::Decrypt(TCrypt::Encrypt(text, key, Vector), key, Vector), text);
    }
}

TEST(CryptTest, TrailingNulCharactersDoNotSurvive)
{
    const QString text = QStringLiteral("abc") + QChar(u'\0') + QChar(u'\0');
    EXPECT_EQ(TCrypt::Decrypt(TCrypt::Encrypt(text, Key, Vector), Key, Vector),
              QStringLiteral("abc"));
}

TEST(CryptTest, DecryptIgnoresLineBreaks)
{
    EXPECT_EQ(TCrypt::Decrypt(QStringLiteral("M/BdBzCXii\r\nNaIG6lUVNvKA==\n"), Key, Vector),
              QStringLiteral("hello"));
}

TEST(CryptTest, DecryptGivesEmptyTextForWhatEncryptNeverWrites)
{
    const QString inputs[] = {
        QString(),
        QStringLiteral("not base64 at all!"),
        QStringLiteral("aGVsbG8="), // 5 bytes: not a whole block
        QStringLiteral("M/BdBzCXiiNaIG6lUVNvKA==").left(20), // 15 bytes
        QStringLiteral("RNIh+g6w5N6G3TtO2G0oRQ==") + QStringLiteral("AAAA"), // 19 bytes
        QStringLiteral("M/BdBzCXiiNaIG6l\u00E9UVNvKA=="),
    };
    for (const QString& input : inputs)
        EXPECT_EQ(TCrypt::Decrypt(input, Key, Vector), QString()) << input.toStdString();
}

TEST(CryptTest, WrongKeyGivesAnotherText)
{
    const QString cipher = TCrypt::Encrypt(QStringLiteral("secret"), Key, Vector);
    EXPECT_NE(TCrypt::Decrypt(cipher, QStringLiteral("87654321"), Vector),
              QStringLiteral("secret"));
}
