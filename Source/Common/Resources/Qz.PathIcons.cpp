#include "Qz.PathIcons.h"

#include <QtCore/QStringDecoder>

// The icons are compiled into this static library, whose resources a
// program registers only through an explicit call; the table makes it before
// its first look-up. Called in the global namespace, where the resource's
// initialiser is declared.
static void InitPathIconResources()
{
    static const bool initialised = [] {
        Q_INIT_RESOURCE(QzCommon);
        return true;
    }();
    Q_UNUSED(initialised)
}

TPathIcons::TPathIcons()
{
    InitPathIconResources();
}

TPathIcons& TPathIcons::Instance()
{
    static TPathIcons instance;
    return instance;
}

TPathIcons& PathIcons()
{
    return TPathIcons::Instance();
}

QString TPathIcons::GetPathData(const QString& AName)
{
    if (AName.isEmpty())
        return {};
    if (const auto item = FItems.constFind(AName); item != FItems.cend())
        return *item;
    if (!TResourceStreamHelper::ExistsRCDATA(AName))
        return {};

    const std::unique_ptr<QIODevice> stream = TResourceStreamHelper::CreateRCDATA(AName);
    QString text = QStringDecoder(QStringDecoder::Utf8).decode(stream->readAll());
    // Lines end with CR LF, LF or CR; each is given back followed by "\n",
    // and a break at the very end starts no further line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text.append(u'\n');
    FItems.insert(AName, text);
    return text;
}
