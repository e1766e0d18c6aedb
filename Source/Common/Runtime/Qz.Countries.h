#pragma once

// The ISO 3166-1 countries with their English names, in the order the country
// editor lists them.

#include <QtCore/QList>
#include <QtCore/QString>

class TCountries
{
public:
    struct TCountryInfo
    {
        int Code = 0; // numeric code
        QString Alpha2;
        QString Alpha3;
        QString Name;
    };

    // The 250 rows in table order; built on first use and never changed.
    static const QList<TCountryInfo>& List();

    // 0-based row of the first match, -1 when none. The codes are upper-cased
    // and compared exactly; names compare ignoring letter case.
    static int IndexByAlpha2(const QString& ACode);
    static int IndexByAlpha3(const QString& ACode);
    static int IndexByCode(int ANumeric);
    static int IndexByName(const QString& AName);

    // The name of a row; an index outside the table raises
    // EArgumentOutOfRangeException.
    static QString GetName(int AIndex);
    static QString NameByAlpha2(const QString& ACode, const QString& ADefaultValue);
};
