/*
 * Checks that registering the kit exposes the application's style sheet resource and a registry
 * that makes kit classes by exact name, and that Qt's parser accepts the whole sheet. The first
 * test calls registration twice, then reads the sheet and queries the registry. The second strips
 * the sheet's comments and checks its braces. It then applies the sheet while a message handler
 * collects Qt's parse warnings.
 */
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.StyleBook.h"
#include "TestStyleSheet.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

TEST(KitTest, RegistrationBringsTheSheetAndTheClassesByName)
{
    // Registration must run before the resource or the registry is read; the second call shows
    // that repeating it is harmless.
    registerKitClasses();
    registerKitClasses(); // a second call changes nothing

    QFile sheet(u":/styles/app.qss"_s);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sheet.readAll().contains("TStyleShape"));

    // Later kit steps add their classes; the ground's stay, in name order.
    const QStringList names = TKitClassRegistry::ClassNames();
    EXPECT_TRUE(names.contains(u"TQzStyleBook"_s));
    EXPECT_TRUE(names.contains(u"TQzStyledControl"_s));
    EXPECT_TRUE(std::is_sorted(names.cbegin(), names.cend()));

    QWidget form;
    // Create gives the new object to the parent passed in: as a child widget for the control, and
    // as a plain QObject child for the book.
    auto* control
        = qobject_cast<TQzStyledControl*>(TKitClassRegistry::Create(u"TQzStyledControl"_s, &form));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), &form);
    auto* book = qobject_cast<TQzStyleBook*>(TKitClassRegistry::Create(u"TQzStyleBook"_s, &form));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->parent(), &form);

    // Lookup is by exact name, so the lowercased name finds nothing.
    EXPECT_EQ(TKitClassRegistry::Create(u"tqzstyledcontrol"_s), nullptr);
    EXPECT_FALSE(TKitClassRegistry::IsRegistered(u"TQzPopup"_s));
}

namespace {

// This is kept at namespace scope because a QtMessageHandler is a plain function pointer and
// cannot capture a list.
QStringList GParseWarnings;

void RecordParseWarnings(QtMsgType AType, const QMessageLogContext&, const QString& AMessage)
{
    if (AType == QtWarningMsg && AMessage.contains(u"Could not parse"_s))
        GParseWarnings.append(AMessage);
}

} // namespace

// Qt drops every rule after a broken one without a word but one warning, so
// each step's section of the sheet is checked whole.
TEST(KitTest, TheApplicationsSheetParsesWhole)
{
    registerKitClasses();
    QFile file(u":/styles/app.qss"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(file.readAll());

    QString rules = sheet;
    // The pattern is non-greedy and dot matches newlines, so each comment, even one spanning
    // lines, is removed alone without swallowing the rules between two comments.
    rules.remove(
        QRegularExpression(u"/\\*.*?\\*/"_s, QRegularExpression::DotMatchesEverythingOption));
    int depth = 0;
    for (const QChar c : std::as_const(rules)) {
        // Comments are already gone, so braces inside them are not counted. In what is left the
        // depth must stay 0 or 1; for example "a { b { } }" fails at the second brace.
        depth += c == u'{' ? 1 : c == u'}' ? -1 : 0;
        ASSERT_GE(depth, 0) << "a rule closes that never opened";
        ASSERT_LE(depth, 1) << "a rule opens inside another";
    }
    EXPECT_EQ(depth, 0) << "the last rule is never closed";

    GParseWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordParseWarnings);
    {
        const TestStyleSheet applied(sheet);
        QWidget form;
        form.ensurePolished();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(GParseWarnings.isEmpty()) << GParseWarnings.join(u'\n').toStdString();
}
