/*
 * Builds a multipart/form-data body in one growing byte buffer. AddField and AddFile each append a
 * whole part that opens with the boundary line, and Body only appends the closing delimiter
 * without storing it, so Body can be called any number of times and later parts still come before
 * the close. ContentType and Body both read FBoundary, so their boundaries always match.
 */
#include "Qz.Net.Multipart.h"

#include <QtCore/QRandomGenerator>

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

QByteArray RandomBoundary()
{
    quint32 words[4];
    // Four random 32-bit words, each padded to eight hex digits, give a fixed-length tail of 32
    // digits; a word of 0xab, for example, becomes "000000ab".
    QRandomGenerator::system()->fillRange(words);
    QByteArray boundary = QByteArrayLiteral("----CratelineFormBoundary");
    for (const quint32 word : words)
        boundary += QByteArray::number(word, 16).rightJustified(8, '0');
    return boundary;
}

} // namespace

TMultipartFormData::TMultipartFormData()
    : FBoundary(RandomBoundary())
{
}

TMultipartFormData::TMultipartFormData(const QByteArray& ABoundary)
    : FBoundary(ABoundary)
{
}

void TMultipartFormData::AddField(const QString& AName, const QString& AValue)
{
    BeginPart(AName);
    // The disposition line ends with the first CRLF and the blank line with the second. The value
    // follows in UTF-8, then a CRLF before the next boundary.
    FParts += CRLF + CRLF + AValue.toUtf8() + CRLF;
}

void TMultipartFormData::AddFile(const QString& AName, const QString& AFileName,
                                 const QString& AContentType, const QByteArray& AContent)
{
    BeginPart(AName);
    // BeginPart leaves the Content-Disposition line open, so the filename parameter goes onto that
    // same line.
    FParts += "; filename=" + Quoted(AFileName) + CRLF;
    FParts += "Content-Type: "
        + (AContentType.isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                  : AContentType.toUtf8())
        + CRLF + CRLF;
    FParts += AContent + CRLF;
}

QByteArray TMultipartFormData::ContentType() const
{
    return "multipart/form-data; boundary=" + FBoundary;
}

QByteArray TMultipartFormData::Body() const
{
    return FParts + "--" + FBoundary + "--" + CRLF;
}

void TMultipartFormData::BeginPart(const QString& AName)
{
    // Each part opens with "--" and the boundary, and the body closes with the same text plus
    // "--".
    FParts += "--" + FBoundary + CRLF;
    FParts += "Content-Disposition: form-data; name=" + Quoted(AName);
}

QByteArray TMultipartFormData::Quoted(const QString& AText)
{
    QByteArray text = AText.toUtf8();
    text.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + text + '"';
}
