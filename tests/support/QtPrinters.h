#pragma once

// Lets GoogleTest show Qt strings as text in failure messages instead of raw
// bytes. Included by the test precompiled header, so every test sees it.

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <ostream>

inline void PrintTo(const QString& AValue, std::ostream* AOs)
{
    *AOs << '"' << AValue.toStdString() << '"';
}

inline void PrintTo(QChar AValue, std::ostream* AOs)
{
    PrintTo(QString(AValue), AOs);
}

inline void PrintTo(const QVariant& AValue, std::ostream* AOs)
{
    if (AValue.isNull())
        *AOs << "null";
    else
        *AOs << AValue.typeName() << ' ' << AValue.toString().toStdString();
}
