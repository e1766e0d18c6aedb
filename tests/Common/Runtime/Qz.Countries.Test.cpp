#include "Qz.Countries.h"
#include "Qz.System.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// alpha-2 code -> ISO entry of the system's iso-codes data.
QHash<QString, QJsonObject> LoadIsoCodes(const QString& AFileName, const QString& AKey)
{
    QFile file(u"/usr/share/iso-codes/json/"_s + AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QJsonObject> entries;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).object().value(AKey).toArray();
    for (const QJsonValue& value : array) {
        const QJsonObject entry = value.toObject();
        if (entry.contains(u"alpha_2"_s))
            entries.insert(entry.value(u"alpha_2"_s).toString(), entry);
    }
    return entries;
}

} // namespace

TEST(CountriesTest, RowsInTableOrder)
{
    const QStringList order
        = u"AF AX AL DZ AS AD AO AI AQ AG AR AM AW AU AT AZ BS BH BD BB BY BE BZ BJ BM BT BO BQ BA "
          u"BW BV BR IO BN BG BF BI KH CM CA CV KY CF TD CL CN CX CC CO KM CG CD CK CR CI HR CU CW "
          u"CY CZ DK DJ DM DO EC EG SV GQ ER EE ET FK FO FJ FI FR GF PF TF GA GM GE DE GH GI GR GL "
          u"GD GP GU GT GG GN GW GY HT HM VA HN HK HU IS IN ID IR IQ IE IM IL IT JM JP JE JO KZ KE "
          u"KI KP KR KW KG LA LV LB LS LR LY LI LT LU MO MK MG MW MY MV ML MT MH MQ MR MU YT MX FM "
          u"MD MC MN ME MS MA MZ MM NA NR NP NL AN NC NZ NI NE NG NU NF MP NO OM PK PW PS PA PG PY "
          u"PE PH PN PL PT PR QA RE RO RU RW BL SH KN LC MF PM VC WS SM ST SA SN RS SC SL SG SX SK "
          u"SI SB SO ZA GS SS ES LK SD SR SJ SZ SE CH SY TW TJ TZ TH TL TG TK TO TT TN TR TM TC TV "
          u"UG UA AE GB US UM UY UZ VU VE VN VG VI WF EH YE ZM ZW"_s.split(u' ');
    const QList<TCountries::TCountryInfo>& list = TCountries::List();
    ASSERT_EQ(list.size(), 250);
    ASSERT_EQ(order.size(), 250);
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(list.at(i).Alpha2, order.at(i)) << "row " << i;
    EXPECT_EQ(list.at(1).Name, u"Åland Islands"_s);
}

TEST(CountriesTest, CodesAgreeWithTheSystemIsoCodes)
{
    const QHash<QString, QJsonObject> current = LoadIsoCodes(u"iso_3166-1.json"_s, u"3166-1"_s);
    const QHash<QString, QJsonObject> withdrawn = LoadIsoCodes(u"iso_3166-3.json"_s, u"3166-3"_s);
    ASSERT_FALSE(current.isEmpty()) << "iso-codes data missing; scripts/setup installs it";

    QSet<QString> seen;
    for (const TCountries::TCountryInfo& info : TCountries::List()) {
        SCOPED_TRACE(info.Alpha2.toStdString());
        EXPECT_FALSE(seen.contains(info.Alpha2)) << "duplicate row";
        seen.insert(info.Alpha2);
        const QJsonObject entry = current.value(info.Alpha2, withdrawn.value(info.Alpha2));
        ASSERT_FALSE(entry.isEmpty()) << "not an ISO 3166 code";
        EXPECT_EQ(info.Alpha3, entry.value(u"alpha_3"_s).toString());
        EXPECT_EQ(info.Code, entry.value(u"numeric"_s).toString().toInt());
        EXPECT_FALSE(info.Name.isEmpty());
    }
}

TEST(CountriesTest, NamesOfTellingRows)
{
    const struct
    {
        const char* alpha2;
        const char* alpha3;
        int code;
        QString name;
    } cases[] = {
        {"AN", "ANT", 530, u"Netherlands Antilles"_s},
        {"AX", "ALA", 248, u"Åland Islands"_s},
        {"BL", "BLM", 652, u"Saint Barthélemy"_s},
        {"BQ", "BES", 535, u"Bonaire, Sint Eustatius and Saba"_s},
        {"CC", "CCK", 166, u"Cocos (Keeling) Islands"_s},
        {"CD", "COD", 180, u"Congo, The Democratic Republic of"_s},
        {"CI", "CIV", 384, u"Cote d'Ivoire"_s},
        {"CW", "CUW", 531, u"Curaçao"_s},
        {"FK", "FLK", 238, u"Falkland Islands (Malvinas)"_s},
        {"FM", "FSM", 583, u"Micronesia, Federated States of"_s},
        {"IR", "IRN", 364, u"Iran (Islamic Republic of)"_s},
        {"KP", "PRK", 408, u"Korea, Democratic People's Republic of"_s},
        {"KR", "KOR", 410, u"Korea, Republic of"_s},
        {"LA", "LAO", 418, u"Lao People's Democratic Republic"_s},
        {"MD", "MDA", 498, u"Moldova, Republic of"_s},
        {"MF", "MAF", 663, u"Saint Martin (French part)"_s},
        {"MK", "MKD", 807, u"Macedonia, the former Yugoslav Republic of"_s},
        {"PS", "PSE", 275, u"Palestinian Territory, Occupied"_s},
        {"SH", "SHN", 654, u"Saint Helena, Ascension and Tristan da Cunha"_s},
        {"SM", "SMR", 674, u"San Marino"_s},
        {"SX", "SXM", 534, u"Sint Maarten (Dutch part)"_s},
        {"TZ", "TZA", 834, u"Tanzania, United Republic of"_s},
        {"US", "USA", 840, u"United States Of America"_s},
        {"VA", "VAT", 336, u"Holy See (Vatican City State)"_s},
        {"VG", "VGB", 92, u"Virgin Islands, British"_s},
        {"VI", "VIR", 850, u"Virgin Islands, U.S."_s},
        {"BN", "BRN", 96, u"Brunei"_s},
        {"BO", "BOL", 68, u"Bolivia"_s},
        {"CV", "CPV", 132, u"Cape Verde"_s},
        {"CZ", "CZE", 203, u"Czech Republic"_s},
        {"RE", "REU", 638, u"Reunion"_s},
        {"RU", "RUS", 643, u"Russian Federation"_s},
        {"SY", "SYR", 760, u"Syrian Arab Republic"_s},
        {"SZ", "SWZ", 748, u"Swaziland"_s},
        {"TR", "TUR", 792, u"Turkey"_s},
        {"TW", "TWN", 158, u"Taiwan"_s},
        {"VE", "VEN", 862, u"Venezuela"_s},
        {"VN", "VNM", 704, u"Vietnam"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha2);
        const int index = TCountries::IndexByAlpha2(QString::fromLatin1(c.alpha2));
        ASSERT_NE(index, -1);
        const TCountries::TCountryInfo& info = TCountries::List().at(index);
        EXPECT_EQ(info.Alpha3, QString::fromLatin1(c.alpha3));
        EXPECT_EQ(info.Code, c.code);
        EXPECT_EQ(info.Name, c.name);
    }
}

TEST(CountriesTest, LookUps)
{
    const int germany = TCountries::IndexByAlpha2(u"de"_s);
    ASSERT_NE(germany, -1);
    EXPECT_EQ(TCountries::GetName(germany), u"Germany"_s);
    EXPECT_EQ(TCountries::IndexByName(u"GERMANY"_s), germany);
    EXPECT_EQ(TCountries::IndexByAlpha3(u"deu"_s), germany);
    EXPECT_EQ(TCountries::IndexByCode(276), germany);
    EXPECT_EQ(TCountries::IndexByName(u"åLAND islands"_s), 1);

    EXPECT_EQ(TCountries::IndexByAlpha2(u"XX"_s), -1);
    EXPECT_EQ(TCountries::IndexByAlpha3(u"XXX"_s), -1);
    EXPECT_EQ(TCountries::IndexByCode(0), -1);
    EXPECT_EQ(TCountries::IndexByName(u"Germany "_s), -1);
    EXPECT_EQ(TCountries::NameByAlpha2(u"XX"_s, u"?"_s), u"?"_s);
    EXPECT_EQ(TCountries::NameByAlpha2(u"us"_s, u"?"_s), u"United States Of America"_s);

    EXPECT_THROW(TCountries::GetName(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(TCountries::GetName(250), EArgumentOutOfRangeException);
}
