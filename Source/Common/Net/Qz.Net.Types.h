#pragma once

// Small HTTP vocabulary shared by the network code: the status code with its
// success test, request headers, the response an HTTP transport hands back,
// and the User-Agent text of the usage-statistics sender.

#include "Qz.System.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVersionNumber>

// An HTTP status code; 0 means that no response arrived.
class THTTPStatusCode
{
public:
    constexpr THTTPStatusCode(qint32 AValue = 0)
        : FValue(AValue)
    {
    }
    constexpr operator qint32() const { return FValue; }

    constexpr bool IsEmpty() const { return FValue == 0; }
    constexpr bool Is2xx() const { return FValue >= 200 && FValue <= 299; }
    // The test every caller uses.
    constexpr bool IsSuccessful() const { return Is2xx(); }

private:
    qint32 FValue;
};

using TNameValuePair = QPair<QString, QString>;
// Request headers: names and values, in the order they are sent.
using TNetHeaders = QList<TNameValuePair>;

// The response of one HTTP exchange as the transport reports it.
class IHTTPResponse : public virtual IInterface
{
    QZ_INTERFACE(IHTTPResponse, "{6B0E2D8C-3F61-4D0B-9A57-1C2E8F4B7D93}")

public:
    virtual THTTPStatusCode GetStatusCode() const = 0;
    virtual QString GetStatusText() const = 0;
};

// A User-Agent header value.
using TUserAgent = QString;

class TUserAgentHelper
{
public:
    TUserAgentHelper() = delete;

    // The default User-Agent, built anew on every call from the running
    // system's name and version (the kernel's, as uname reports them).
    static TUserAgent Default();

    // "Mozilla/5.0 (Macintosh; Intel <name> <major>_<minor>_<patch>)  AppleWebKit/..."
    // (two blanks before AppleWebKit); missing version parts read 0.
    static TUserAgent Build(const QString& ASystemName, const QVersionNumber& AVersion);
};
