#pragma once

// Lets GoogleTest show Qt strings as text in failure messages instead of raw
// bytes. Included by the test precompiled header, so every test sees it.

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(QChar value, std::ostream* os)
{
    PrintTo(QString(value), os);
}

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (value.isNull())
        *os << "null";
    else
        *os << value.typeName() << ' ' << value.toString().toStdString();
}
