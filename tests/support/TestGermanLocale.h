#pragma once

// Header-only.

#include <QtCore/QLocale>

#include <clocale>
#include <string>

// Switches Qt's default locale and the C library's numeric locale to German
// for one scope, so that a locale leak shows as a decimal comma. The C
// library's switch needs the German locale installed; Qt's always happens.
class TestGermanLocale
{
public:
    TestGermanLocale()
        : FOldLocale(QLocale())
        , FOldNumeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            std::setlocale(LC_NUMERIC, "de_DE");
    }
    ~TestGermanLocale()
    {
        QLocale::setDefault(FOldLocale);
        std::setlocale(LC_NUMERIC, FOldNumeric.c_str());
    }
    TestGermanLocale(const TestGermanLocale&) = delete;
    TestGermanLocale& operator=(const TestGermanLocale&) = delete;

private:
    QLocale FOldLocale;
    std::string FOldNumeric;
};
