/*
 * Checks that a style book given resource lines with the style manager on puts them on the
 * application's style sheet and writes and reads them back through a stream unchanged. It also
 * checks that clearing or destroying the book takes its style back off the application. A second
 * test reads lines separated by CR LF, CR or LF alike.
 */
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.StyleBook.h"
#include "TestShots.h"

#include <QtCore/QBuffer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StyleBookTest, LinesStyleEveryWindowAndReadBackEqual)
{
    // Kept so the application sheet can be compared with its starting state after Clear and after
    // the book is destroyed.
    const QString before = qApp->styleSheet();
    // The empty line in the middle must survive the stream too, since the copy is compared with
    // this whole list.
    const QStringList lines = {
        u"TQzStyledControl[styleLookup=\"qzstyledcontrolstyle\"] {"_s,
        u"    background-color: #FFFF0000;"_s,
        QString(),
        u"}"_s,
    };
    {
        TQzStyleBook book;
        EXPECT_FALSE(book.IsResourceStringsStored());
        book.SetUseStyleManager(true);
        book.setProperty("ResourceStrings", lines);
        EXPECT_TRUE(book.IsResourceStringsStored());
        EXPECT_EQ(book.property("ResourceStrings").toStringList(), lines);

        TQzStyledControl control;
        control.resize(40, 40);
        EXPECT_EQ(control.StyleLookup(), u"qzstyledcontrolstyle"_s);
        EXPECT_EQ(TestShots::CenterColor(TestShots::Write(control, u"fmx_stylebook_red"_s)),
                  0xFFFF0000u);

        // Saved and loaded as text, the style is the same.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        book.SaveToStream(buffer);
        // Rewinds so the copy reads what was just written from its start.
        buffer.seek(0);
        TQzStyleBook copy;
        copy.LoadFromStream(buffer);
        EXPECT_EQ(copy.ResourceStrings(), lines);
        EXPECT_EQ(qApp->styleSheet(), book.Style()); // only a book with the manager styles windows

        book.Clear();
        EXPECT_FALSE(book.IsResourceStringsStored());
        EXPECT_TRUE(book.ResourceStrings().isEmpty());
        EXPECT_EQ(qApp->styleSheet(), before);

        // Set again just before the block ends, so the check after the block shows that
        // destruction, not Clear, removes the style.
        book.SetResourceStrings(lines);
    }
    // A book that goes takes its style off the application.
    EXPECT_EQ(qApp->styleSheet(), before);
}

TEST(StyleBookTest, LineBreaksOfAnyKindSeparateLines)
{
    QBuffer buffer;
    // Three different line ends; the final LF yields no fourth, empty line.
    buffer.setData("a {}\r\nb {}\rc {}\n");
    buffer.open(QIODevice::ReadOnly);
    TQzStyleBook book;
    book.LoadFromStream(buffer);
    EXPECT_EQ(book.ResourceStrings(), QStringList({u"a {}"_s, u"b {}"_s, u"c {}"_s}));
}
