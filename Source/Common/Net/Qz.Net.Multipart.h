#pragma once

// A multipart/form-data body (RFC 7578), built in memory: text fields and
// files, in the order they are added, as an HTML form posts them. Hand Body()
// to THTTPClient::Post with ContentType() as the Content-Type header.
//
// Field names and file names are quoted; a double quote, CR or LF in them is
// percent-encoded, as browsers do, so that no name can end its header early.
// Plain value object, used by one thread at a time.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TMultipartFormData
{
public:
    // A boundary of 32 random hex digits after a fixed prefix.
    TMultipartFormData();
    // A given boundary; it must not occur in any part.
    explicit TMultipartFormData(const QByteArray& ABoundary);

    void AddField(const QString& AName, const QString& AValue);
    // A file part; AContentType "application/octet-stream" when empty.
    void AddFile(const QString& AName, const QString& AFileName, const QString& AContentType,
                 const QByteArray& AContent);

    // "multipart/form-data; boundary=..."
    QByteArray ContentType() const;
    // The parts added so far and the closing boundary.
    QByteArray Body() const;
    const QByteArray& Boundary() const { return FBoundary; }

private:
    void BeginPart(const QString& AName);
    static QByteArray Quoted(const QString& AText);

    QByteArray FBoundary;
    QByteArray FParts;
};
