/*
 * Turns a fixed table of 250 ISO 3166-1 rows (numeric code, two- and three-letter codes, English
 * name) into a list of TCountryInfo. The list is built once on first use, and every lookup is a
 * linear search of it. The four IndexBy functions differ only in the predicate they hand to
 * IndexOf, which returns the position of the first matching row or -1. GetName turns a position
 * back into a name and throws for any position outside the list. NameByAlpha2 chains the two with
 * a fallback the caller supplies. Positions follow table order, so moving a row changes the index
 * callers get for it.
 */
#include "Qz.Countries.h"

#include "Qz.System.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the constant table. It holds only pointers to string literals so that the whole table
// can be constexpr; List turns each row into QStrings once.
struct TCountryRow
{
    int code;
    // Two upper-case ASCII letters, as is alpha3. List decodes both with QString::fromLatin1,
    // which is exact for ASCII.
    const char* alpha2;
    const char* alpha3;
    // Decoded with QString::fromUtf8 in List, which keeps non-ASCII letters such as the Å in
    // "Åland Islands" intact.
    const char* name; // UTF-8
};

// Short English names; a few keep the older forms the country editor has
// always shown ("Swaziland", "Netherlands Antilles").
constexpr TCountryRow Rows[] = {
    {4, "AF", "AFG", "Afghanistan"},
    {248, "AX", "ALA", "Åland Islands"},
    {8, "AL", "ALB", "Albania"},
    {12, "DZ", "DZA", "Algeria"},
    {16, "AS", "ASM", "American Samoa"},
    {20, "AD", "AND", "Andorra"},
    {24, "AO", "AGO", "Angola"},
    {660, "AI", "AIA", "Anguilla"},
    {10, "AQ", "ATA", "Antarctica"},
    {28, "AG", "ATG", "Antigua and Barbuda"},
    {32, "AR", "ARG", "Argentina"},
    {51, "AM", "ARM", "Armenia"},
    {533, "AW", "ABW", "Aruba"},
    {36, "AU", "AUS", "Australia"},
    {40, "AT", "AUT", "Austria"},
    {31, "AZ", "AZE", "Azerbaijan"},
    {44, "BS", "BHS", "Bahamas"},
    {48, "BH", "BHR", "Bahrain"},
    {50, "BD", "BGD", "Bangladesh"},
    {52, "BB", "BRB", "Barbados"},
    {112, "BY", "BLR", "Belarus"},
    {56, "BE", "BEL", "Belgium"},
    {84, "BZ", "BLZ", "Belize"},
    {204, "BJ", "BEN", "Benin"},
    {60, "BM", "BMU", "Bermuda"},
    {64, "BT", "BTN", "Bhutan"},
    {68, "BO", "BOL", "Bolivia"},
    {535, "BQ", "BES", "Bonaire, Sint Eustatius and Saba"},
    {70, "BA", "BIH", "Bosnia and Herzegovina"},
    {72, "BW", "BWA", "Botswana"},
    {74, "BV", "BVT", "Bouvet Island"},
    {76, "BR", "BRA", "Brazil"},
    {86, "IO", "IOT", "British Indian Ocean Territory"},
    {96, "BN", "BRN", "Brunei"},
    {100, "BG", "BGR", "Bulgaria"},
    {854, "BF", "BFA", "Burkina Faso"},
    {108, "BI", "BDI", "Burundi"},
    {116, "KH", "KHM", "Cambodia"},
    {120, "CM", "CMR", "Cameroon"},
    {124, "CA", "CAN", "Canada"},
    {132, "CV", "CPV", "Cape Verde"},
    {136, "KY", "CYM", "Cayman Islands"},
    {140, "CF", "CAF", "Central African Republic"},
    {148, "TD", "TCD", "Chad"},
    {152, "CL", "CHL", "Chile"},
    {156, "CN", "CHN", "China"},
    {162, "CX", "CXR", "Christmas Island"},
    {166, "CC", "CCK", "Cocos (Keeling) Islands"},
    {170, "CO", "COL", "Colombia"},
    {174, "KM", "COM", "Comoros"},
    {178, "CG", "COG", "Congo"},
    {180, "CD", "COD", "Congo, The Democratic Republic of"},
    {184, "CK", "COK", "Cook Islands"},
    {188, "CR", "CRI", "Costa Rica"},
    {384, "CI", "CIV", "Cote d'Ivoire"},
    {191, "HR", "HRV", "Croatia"},
    {192, "CU", "CUB", "Cuba"},
    {531, "CW", "CUW", "Curaçao"},
    {196, "CY", "CYP", "Cyprus"},
    {203, "CZ", "CZE", "Czech Republic"},
    {208, "DK", "DNK", "Denmark"},
    {262, "DJ", "DJI", "Djibouti"},
    {212, "DM", "DMA", "Dominica"},
    {214, "DO", "DOM", "Dominican Republic"},
    {218, "EC", "ECU", "Ecuador"},
    {818, "EG", "EGY", "Egypt"},
    {222, "SV", "SLV", "El Salvador"},
    {226, "GQ", "GNQ", "Equatorial Guinea"},
    {232, "ER", "ERI", "Eritrea"},
    {233, "EE", "EST", "Estonia"},
    {231, "ET", "ETH", "Ethiopia"},
    {238, "FK", "FLK", "Falkland Islands (Malvinas)"},
    {234, "FO", "FRO", "Faroe Islands"},
    {242, "FJ", "FJI", "Fiji"},
    {246, "FI", "FIN", "Finland"},
    {250, "FR", "FRA", "France"},
    {254, "GF", "GUF", "French Guiana"},
    {258, "PF", "PYF", "French Polynesia"},
    {260, "TF", "ATF", "French Southern Territories"},
    {266, "GA", "GAB", "Gabon"},
    {270, "GM", "GMB", "Gambia"},
    {268, "GE", "GEO", "Georgia"},
    {276, "DE", "DEU", "Germany"},
    {288, "GH", "GHA", "Ghana"},
    {292, "GI", "GIB", "Gibraltar"},
    {300, "GR", "GRC", "Greece"},
    {304, "GL", "GRL", "Greenland"},
    {308, "GD", "GRD", "Grenada"},
    {312, "GP", "GLP", "Guadeloupe"},
    {316, "GU", "GUM", "Guam"},
    {320, "GT", "GTM", "Guatemala"},
    {831, "GG", "GGY", "Guernsey"},
    {324, "GN", "GIN", "Guinea"},
    {624, "GW", "GNB", "Guinea-Bissau"},
    {328, "GY", "GUY", "Guyana"},
    {332, "HT", "HTI", "Haiti"},
    {334, "HM", "HMD", "Heard Island and McDonald Islands"},
    {336, "VA", "VAT", "Holy See (Vatican City State)"},
    {340, "HN", "HND", "Honduras"},
    {344, "HK", "HKG", "Hong Kong"},
    {348, "HU", "HUN", "Hungary"},
    {352, "IS", "ISL", "Iceland"},
    {356, "IN", "IND", "India"},
    {360, "ID", "IDN", "Indonesia"},
    {364, "IR", "IRN", "Iran (Islamic Republic of)"},
    {368, "IQ", "IRQ", "Iraq"},
    {372, "IE", "IRL", "Ireland"},
    {833, "IM", "IMN", "Isle of Man"},
    {376, "IL", "ISR", "Israel"},
    {380, "IT", "ITA", "Italy"},
    {388, "JM", "JAM", "Jamaica"},
    {392, "JP", "JPN", "Japan"},
    {832, "JE", "JEY", "Jersey"},
    {400, "JO", "JOR", "Jordan"},
    {398, "KZ", "KAZ", "Kazakhstan"},
    {404, "KE", "KEN", "Kenya"},
    {296, "KI", "KIR", "Kiribati"},
    {408, "KP", "PRK", "Korea, Democratic People's Republic of"},
    {410, "KR", "KOR", "Korea, Republic of"},
    {414, "KW", "KWT", "Kuwait"},
    {417, "KG", "KGZ", "Kyrgyzstan"},
    {418, "LA", "LAO", "Lao People's Democratic Republic"},
    {428, "LV", "LVA", "Latvia"},
    {422, "LB", "LBN", "Lebanon"},
    {426, "LS", "LSO", "Lesotho"},
    {430, "LR", "LBR", "Liberia"},
    {434, "LY", "LBY", "Libya"},
    {438, "LI", "LIE", "Liechtenstein"},
    {440, "LT", "LTU", "Lithuania"},
    {442, "LU", "LUX", "Luxembourg"},
    {446, "MO", "MAC", "Macao"},
    {807, "MK", "MKD", "Macedonia, the former Yugoslav Republic of"},
    {450, "MG", "MDG", "Madagascar"},
    {454, "MW", "MWI", "Malawi"},
    {458, "MY", "MYS", "Malaysia"},
    {462, "MV", "MDV", "Maldives"},
    {466, "ML", "MLI", "Mali"},
    {470, "MT", "MLT", "Malta"},
    {584, "MH", "MHL", "Marshall Islands"},
    {474, "MQ", "MTQ", "Martinique"},
    {478, "MR", "MRT", "Mauritania"},
    {480, "MU", "MUS", "Mauritius"},
    {175, "YT", "MYT", "Mayotte"},
    {484, "MX", "MEX", "Mexico"},
    {583, "FM", "FSM", "Micronesia, Federated States of"},
    {498, "MD", "MDA", "Moldova, Republic of"},
    {492, "MC", "MCO", "Monaco"},
    {496, "MN", "MNG", "Mongolia"},
    {499, "ME", "MNE", "Montenegro"},
    {500, "MS", "MSR", "Montserrat"},
    {504, "MA", "MAR", "Morocco"},
    {508, "MZ", "MOZ", "Mozambique"},
    {104, "MM", "MMR", "Myanmar"},
    {516, "NA", "NAM", "Namibia"},
    {520, "NR", "NRU", "Nauru"},
    {524, "NP", "NPL", "Nepal"},
    {528, "NL", "NLD", "Netherlands"},
    {530, "AN", "ANT", "Netherlands Antilles"},
    {540, "NC", "NCL", "New Caledonia"},
    {554, "NZ", "NZL", "New Zealand"},
    {558, "NI", "NIC", "Nicaragua"},
    {562, "NE", "NER", "Niger"},
    {566, "NG", "NGA", "Nigeria"},
    {570, "NU", "NIU", "Niue"},
    {574, "NF", "NFK", "Norfolk Island"},
    {580, "MP", "MNP", "Northern Mariana Islands"},
    {578, "NO", "NOR", "Norway"},
    {512, "OM", "OMN", "Oman"},
    {586, "PK", "PAK", "Pakistan"},
    {585, "PW", "PLW", "Palau"},
    {275, "PS", "PSE", "Palestinian Territory, Occupied"},
    {591, "PA", "PAN", "Panama"},
    {598, "PG", "PNG", "Papua New Guinea"},
    {600, "PY", "PRY", "Paraguay"},
    {604, "PE", "PER", "Peru"},
    {608, "PH", "PHL", "Philippines"},
    {612, "PN", "PCN", "Pitcairn"},
    {616, "PL", "POL", "Poland"},
    {620, "PT", "PRT", "Portugal"},
    {630, "PR", "PRI", "Puerto Rico"},
    {634, "QA", "QAT", "Qatar"},
    {638, "RE", "REU", "Reunion"},
    {642, "RO", "ROU", "Romania"},
    {643, "RU", "RUS", "Russian Federation"},
    {646, "RW", "RWA", "Rwanda"},
    {652, "BL", "BLM", "Saint Barthélemy"},
    {654, "SH", "SHN", "Saint Helena, Ascension and Tristan da Cunha"},
    {659, "KN", "KNA", "Saint Kitts and Nevis"},
    {662, "LC", "LCA", "Saint Lucia"},
    {663, "MF", "MAF", "Saint Martin (French part)"},
    {666, "PM", "SPM", "Saint Pierre and Miquelon"},
    {670, "VC", "VCT", "Saint Vincent and the Grenadines"},
    {882, "WS", "WSM", "Samoa"},
    {674, "SM", "SMR", "San Marino"},
    {678, "ST", "STP", "Sao Tome and Principe"},
    {682, "SA", "SAU", "Saudi Arabia"},
    {686, "SN", "SEN", "Senegal"},
    {688, "RS", "SRB", "Serbia"},
    {690, "SC", "SYC", "Seychelles"},
    {694, "SL", "SLE", "Sierra Leone"},
    {702, "SG", "SGP", "Singapore"},
    {534, "SX", "SXM", "Sint Maarten (Dutch part)"},
    {703, "SK", "SVK", "Slovakia"},
    {705, "SI", "SVN", "Slovenia"},
    {90, "SB", "SLB", "Solomon Islands"},
    {706, "SO", "SOM", "Somalia"},
    {710, "ZA", "ZAF", "South Africa"},
    {239, "GS", "SGS", "South Georgia and the South Sandwich Islands"},
    {728, "SS", "SSD", "South Sudan"},
    {724, "ES", "ESP", "Spain"},
    {144, "LK", "LKA", "Sri Lanka"},
    {729, "SD", "SDN", "Sudan"},
    {740, "SR", "SUR", "Suriname"},
    {744, "SJ", "SJM", "Svalbard and Jan Mayen"},
    {748, "SZ", "SWZ", "Swaziland"},
    {752, "SE", "SWE", "Sweden"},
    {756, "CH", "CHE", "Switzerland"},
    {760, "SY", "SYR", "Syrian Arab Republic"},
    {158, "TW", "TWN", "Taiwan"},
    {762, "TJ", "TJK", "Tajikistan"},
    {834, "TZ", "TZA", "Tanzania, United Republic of"},
    {764, "TH", "THA", "Thailand"},
    {626, "TL", "TLS", "Timor-Leste"},
    {768, "TG", "TGO", "Togo"},
    {772, "TK", "TKL", "Tokelau"},
    {776, "TO", "TON", "Tonga"},
    {780, "TT", "TTO", "Trinidad and Tobago"},
    {788, "TN", "TUN", "Tunisia"},
    {792, "TR", "TUR", "Turkey"},
    {795, "TM", "TKM", "Turkmenistan"},
    {796, "TC", "TCA", "Turks and Caicos Islands"},
    {798, "TV", "TUV", "Tuvalu"},
    {800, "UG", "UGA", "Uganda"},
    {804, "UA", "UKR", "Ukraine"},
    {784, "AE", "ARE", "United Arab Emirates"},
    {826, "GB", "GBR", "United Kingdom"},
    {840, "US", "USA", "United States Of America"},
    {581, "UM", "UMI", "United States Minor Outlying Islands"},
    {858, "UY", "URY", "Uruguay"},
    {860, "UZ", "UZB", "Uzbekistan"},
    {548, "VU", "VUT", "Vanuatu"},
    {862, "VE", "VEN", "Venezuela"},
    {704, "VN", "VNM", "Vietnam"},
    {92, "VG", "VGB", "Virgin Islands, British"},
    {850, "VI", "VIR", "Virgin Islands, U.S."},
    {876, "WF", "WLF", "Wallis and Futuna"},
    {732, "EH", "ESH", "Western Sahara"},
    {887, "YE", "YEM", "Yemen"},
    {894, "ZM", "ZMB", "Zambia"},
    {716, "ZW", "ZWE", "Zimbabwe"},
};

// Keeps the row count in step with the 250 the header promises: adding or removing a row stops the
// build until this number is changed.
static_assert(std::size(Rows) == 250);

// Shared search behind the IndexBy functions. It walks the cached list from the front, so when
// more than one row satisfies the predicate the earliest row wins. The iterator distance becomes a
// 0-based int, at most 249 here.
template <typename Predicate> int IndexOf(Predicate APredicate)
{
    // Going through List rather than Rows means the first lookup also triggers the one-time build
    // of the list.
    const QList<TCountries::TCountryInfo>& list = TCountries::List();
    const auto found = std::find_if(list.cbegin(), list.cend(), APredicate);
    // A predicate matching Alpha2 "AX" stops at the second row and gives 1; one that matches
    // nothing reaches cend and gives -1.
    return found == list.cend() ? -1 : int(std::distance(list.cbegin(), found));
}

} // namespace

// Returns a reference to a function-local static, so all callers share one list that lives until
// program exit and is never rebuilt.
const QList<TCountries::TCountryInfo>& TCountries::List()
{
    // The lambda runs only on the first call. C++ runs the initialisation of a function-local
    // static once, even when several threads call List together; the others wait for it to finish.
    static const QList<TCountryInfo> list = [] {
        QList<TCountryInfo> rows;
        // Reserving the known 250 entries lets the loop append without regrowing the list.
        rows.reserve(qsizetype(std::size(Rows)));
        // Rows are appended in table order, which is the order every index returned by this file
        // refers to.
        for (const TCountryRow& row : Rows)
            rows.append({row.code, QString::fromLatin1(row.alpha2), QString::fromLatin1(row.alpha3),
                         QString::fromUtf8(row.name)});
        return rows;
    }();
    return list;
}

// Upper-cases the argument first because the table stores upper-case codes, so "gb" and "Gb" find
// the same row as "GB". Nothing else is normalised: " GB", or a three-letter code passed here,
// gives -1.
int TCountries::IndexByAlpha2(const QString& ACode)
{
    const QString upper = ACode.toUpper();
    // The lambda captures the upper-cased copy by reference, and IndexOf finishes before that copy
    // goes out of scope.
    return IndexOf([&upper](const TCountryInfo& AInfo) { return AInfo.Alpha2 == upper; });
}

// Same steps as IndexByAlpha2 over the three-letter codes, so "deu" finds the Germany row.
int TCountries::IndexByAlpha3(const QString& ACode)
{
    const QString upper = ACode.toUpper();
    return IndexOf([&upper](const TCountryInfo& AInfo) { return AInfo.Alpha3 == upper; });
}

// An exact numeric match with no case step. 276 finds the Germany row, while 0 or any negative
// number matches no row and gives -1.
int TCountries::IndexByCode(int ANumeric)
{
    return IndexOf([ANumeric](const TCountryInfo& AInfo) { return AInfo.Code == ANumeric; });
}

// Compares whole names, ignoring letter case but nothing else. "united kingdom" matches, while
// "UK", a partial name or one with extra spaces gives -1. The argument needs no upper-casing here
// because the comparison itself folds case.
int TCountries::IndexByName(const QString& AName)
{
    return IndexOf([&AName](const TCountryInfo& AInfo) {
        return AInfo.Name.compare(AName, Qt::CaseInsensitive) == 0;
    });
}

// Bounds are checked against the built list on every call, so a -1 from a failed IndexBy lookup
// throws here instead of reading outside the list.
QString TCountries::GetName(int AIndex)
{
    // Valid positions are 0 through 249. Both -1 and 250 raise, with the bad index placed in the
    // message.
    if (AIndex < 0 || AIndex >= List().size())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Country index %1 is out of range").arg(AIndex));
    return List().at(AIndex).Name;
}

// Calls GetName only after the lookup found a row, so an unknown code never throws and returns
// ADefaultValue instead: "fr" gives "France", "zz" gives the default.
QString TCountries::NameByAlpha2(const QString& ACode, const QString& ADefaultValue)
{
    const int index = IndexByAlpha2(ACode);
    return index == -1 ? ADefaultValue : GetName(index);
}
