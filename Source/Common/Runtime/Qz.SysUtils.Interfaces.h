#pragma once

// Service interfaces of the foundation library that several units share:
// the log sink behind the Log facade and the string cipher as its users see it.

#include "Qz.System.h"

#include <QtCore/QString>

// Log level: 1 debug, 2 information, 3 warning, 4 error, 5 exception.
using TLogLevel = int;

class ILoggingService : public virtual IInterface
{
    QZ_INTERFACE(ILoggingService, "{F033E150-4342-43ED-A21E-A7537101E9D2}")

public:
    virtual void Log(const QString& AMessage, TLogLevel ALevel) = 0;
};

class ICryptor : public virtual IInterface
{
    QZ_INTERFACE(ICryptor, "{28D06168-2352-4495-92DF-F6F56382CA9C}")

public:
    virtual QString EncryptString(const QString& AValue) = 0;
    virtual QString DecryptString(const QString& AValue) = 0;
};
