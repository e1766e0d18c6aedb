#pragma once

// Lets GoogleTest show Qt strings as text in failure messages instead of raw
// bytes. Included by the test precompiled header, so every test sees it.

#include <QtCore/QChar>
#include <QtCore/QString>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(QChar value, std::ostream* os)
{
    PrintTo(QString(value), os);
}
