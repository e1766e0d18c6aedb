#include "QtPrinters.h"
#include "Qz.PathIcons.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// How many numbers each command takes, for the commands the icons may use.
const QHash<QChar, int>& Arities()
{
    static const QHash<QChar, int> arities {{u'M', 2}, {u'L', 2}, {u'H', 1},
                                            {u'V', 1}, {u'C', 6}, {u'Z', 0}};
    return arities;
}

// Reads AData as SVG path data and checks that it keeps to the icons' rules:
// absolute M, L, H, V, C and Z only, a path that starts with M, every command
// with whole groups of numbers, every number within the 16 x 16 box. The
// first fault found, or an empty text.
QString CheckIconPathData(const QString& AData)
{
    static const QRegularExpression token(
        uR"(\s*(?:([A-Za-z])|([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))\s*,?)"_s);
    struct TCommand
    {
        QChar Letter;
        QList<double> Numbers;
    };
    QList<TCommand> commands;
    qsizetype pos = 0;
    while (pos < AData.size()) {
        const QRegularExpressionMatch match
            = token.match(AData, pos, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch() || match.capturedLength() == 0)
            return u"unreadable at %1"_s.arg(pos);
        pos += match.capturedLength();
        if (match.hasCaptured(1)) {
            commands.append({match.captured(1).at(0), {}});
        } else if (match.hasCaptured(2)) {
            if (commands.isEmpty())
                return u"a number before the first command"_s;
            commands.last().Numbers.append(match.captured(2).toDouble());
        }
    }
    if (commands.isEmpty() || commands.first().Letter != u'M')
        return u"does not start with M"_s;
    for (const TCommand& command : commands) {
        const int arity = Arities().value(command.Letter, -1);
        if (arity < 0)
            return u"command %1"_s.arg(command.Letter);
        const qsizetype count = command.Numbers.size();
        if (arity == 0 ? count != 0 : count == 0 || count % arity != 0)
            return u"%1 numbers after %2"_s.arg(count).arg(command.Letter);
        for (const double number : command.Numbers) {
            if (number < 0 || number > 16)
                return u"%1 outside the box"_s.arg(number);
        }
    }
    return {};
}

} // namespace

TEST(PathIconsTest, EveryIconIsPathDataInTheBox)
{
    const QStringList names {
        u"path_products"_s, u"path_collections"_s,  u"path_location"_s, u"path_view"_s,
        u"path_settings"_s, u"path_about"_s,        u"path_download"_s, u"path_store_connection"_s,
        u"path_apply"_s,    u"path_delete"_s,       u"path_add"_s,      u"path_close"_s,
        u"path_image"_s,    u"path_locale"_s,       u"path_meta"_s,     u"path_notifications"_s,
        u"path_pricing"_s,  u"path_product_info"_s, u"path_variants"_s,
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString data = PathIcons().GetPathData(name);
        ASSERT_FALSE(data.isEmpty());
        EXPECT_TRUE(data.endsWith(u'\n'));
        EXPECT_EQ(CheckIconPathData(data), QString());
    }
    EXPECT_EQ(&PathIcons(), &TPathIcons::Instance());
}

TEST(PathIconsTest, TheCheckOfPathDataFindsFaults)
{
    const struct
    {
        QString Data;
        bool Valid;
    } cases[] = {
        {u"M0 0 L16 16 H8 V1.5 C1 2 3 4 5 6 Z"_s, true},
        {u"M1,1 2,2 3e0 4E-1Z"_s, true},
        {u"M1,1 2,2 3e0 4E-1z"_s, false}, // lower-case letters are relative
        {u"M0 0 l1 1 Z"_s, false},
        {u"M0 0 A1 1 0 0 1 2 2 Z"_s, false},
        {u"L1 1 Z"_s, false},
        {u"M0 0 C1 2 3 4 5 Z"_s, false},
        {u"M0 0 L16.5 3 Z"_s, false},
        {u"M0 0 L-1 3 Z"_s, false},
        {u"M0 0 Z 1"_s, false},
        {u"M0 0 L1 # Z"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckIconPathData(c.Data).isEmpty(), c.Valid) << c.Data.toStdString();
}

TEST(PathIconsTest, AnIconIsReadOnceAndMissesAreNotKept)
{
    TPathIcons icons;
    EXPECT_EQ(icons.GetPathData(QString()), QString());
    EXPECT_EQ(icons.Count(), 0);

    const QString first = icons.GetPathData(u"path_add"_s);
    const QString second = icons.GetPathData(u"path_add"_s);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(second, first);
    EXPECT_EQ(icons.Count(), 1);
    // The second answer is the text read the first time, not a new read.
    EXPECT_EQ(second.constData(), first.constData());

    for (const QString& miss : {u"path_missing"_s, u"PATH_ADD"_s, u"path_add "_s}) {
        EXPECT_EQ(icons.GetPathData(miss), QString()) << miss.toStdString();
        EXPECT_EQ(icons.GetPathData(miss), QString()) << miss.toStdString();
    }
    EXPECT_EQ(icons.Count(), 1);
}

TEST(PathIconsTest, EachLineIsFollowedByALineFeed)
{
    TPathIcons icons;
    // The resource holds "M1 1 L2 2 Z", CR LF, "M3 3 L4 4 Z", CR LF, CR LF.
    EXPECT_EQ(icons.GetPathData(u"path_test_lines"_s), u"M1 1 L2 2 Z\nM3 3 L4 4 Z\n\n"_s);
}
