/*
 * Keeps a style-sheet text and, while UseStyleManager is on and the text is not empty, installs it
 * as the application's sheet. The text can also be read and written as lines or as a UTF-8 stream.
 * The application's sheet is cleared only while it still equals this book's text, so a sheet set
 * elsewhere is left alone.
 */
#include "Qz.FMX.StyleBook.h"

#include <QtWidgets/QApplication>

namespace {

QString LinesToText(const QStringList& ALines)
{
    QString text;
    for (const QString& line : ALines)
        text += line + u'\n';
    return text;
}

// Lines end at LF, CR LF or CR; a break at the very end opens no further line.
QStringList TextToLines(QString AText)
{
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (AText.isEmpty())
        return {};
    if (AText.endsWith(u'\n'))
        AText.chop(1);
    return AText.split(u'\n');
}

} // namespace

TQzStyleBook::TQzStyleBook(QObject* AOwner)
    : QObject(AOwner)
{
}

TQzStyleBook::~TQzStyleBook()
{
    TakeFromApplication();
}

QStringList TQzStyleBook::ResourceStrings() const
{
    return TextToLines(FStyle);
}

void TQzStyleBook::SetResourceStrings(const QStringList& ALines)
{
    SetStyle(LinesToText(ALines));
}

void TQzStyleBook::SetUseStyleManager(bool AValue)
{
    if (FUseStyleManager == AValue)
        return;
    // This must run before the flag goes off, because IsApplicationStyle requires the flag.
    if (!AValue)
        TakeFromApplication();
    FUseStyleManager = AValue;
    ApplyToApplication();
}

void TQzStyleBook::Clear()
{
    SetStyle(QString());
}

void TQzStyleBook::LoadFromStream(QIODevice& AStream)
{
    // Passing the text through lines turns CR LF and CR into LF and ends the text with one LF.
    SetStyle(LinesToText(TextToLines(QString::fromUtf8(AStream.readAll()))));
}

void TQzStyleBook::SaveToStream(QIODevice& AStream) const
{
    AStream.write(FStyle.toUtf8());
}

void TQzStyleBook::SetStyle(const QString& AStyle)
{
    if (FStyle == AStyle)
        return;
    // This must run before FStyle changes, since IsApplicationStyle compares against the old text.
    if (AStyle.isEmpty())
        TakeFromApplication();
    FStyle = AStyle;
    ApplyToApplication();
    emit StyleChanged();
}

bool TQzStyleBook::IsApplicationStyle() const
{
    return FUseStyleManager && !FStyle.isEmpty() && qApp && qApp->styleSheet() == FStyle;
}

void TQzStyleBook::ApplyToApplication()
{
    if (FUseStyleManager && !FStyle.isEmpty() && !IsApplicationStyle())
        qApp->setStyleSheet(FStyle);
}

void TQzStyleBook::TakeFromApplication()
{
    if (IsApplicationStyle())
        qApp->setStyleSheet(QString());
}
