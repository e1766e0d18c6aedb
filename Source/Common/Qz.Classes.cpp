/*
 * Keeps the loading and destroying state as bits of a dynamic int property, so any QObject can
 * carry it without subclassing. Full name paths are built by walking from a component up through
 * its owners. Raw-data resources map onto Qt resource paths. Raw writes and fsync-backed flushes
 * wrap QIODevice and QFileDevice.
 */
#include "Qz.Classes.h"

#include "Qz.SysUtils.Values.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>

#include <unistd.h>

namespace {

// Component state lives in a dynamic property, so that any QObject can carry it.
constexpr char StateProperty[] = "qzComponentState";

// Distinct bits, so both states can be set at once in the one property value.
enum TComponentState : int
{
    csLoading = 1,
    csDestroying = 2,
};

bool HasState(const QObject* Component, TComponentState State)
{
    // An unset property converts to 0, so a fresh object is in no state; a null component reads as
    // false.
    return Component && (Component->property(StateProperty).toInt() & State) != 0;
}

void SetState(QObject* Component, TComponentState State, bool On)
{
    // Read-modify-write keeps the other bit: a state of 1 with csDestroying switched on becomes 3.
    const int state = Component->property(StateProperty).toInt();
    Component->setProperty(StateProperty, On ? state | State : state & ~State);
}

const QObject* Owner(const QObject* Component)
{
    // A parent comes first. A parentless widget is given the application object as its owner, and
    // other parentless objects end the chain.
    if (const QObject* parent = Component->parent())
        return parent;
    const QObject* application = QCoreApplication::instance();
    if (Component->isWidgetType() && Component != application)
        return application;
    return nullptr;
}

QString OwnPart(const QObject* Component)
{
    const QString name = Component->objectName();
    if (!name.isEmpty())
        return name;
    // An unnamed object shows its meta-object class name, so an unnamed QPushButton reads
    // "(QPushButton)".
    return u'(' + QString::fromLatin1(Component->metaObject()->className()) + u')';
}

bool IsNameCharacter(QChar C)
{
    // Only ASCII letters, digits and underscore count; accented letters are replaced.
    return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z')
        || C == u'_';
}

} // namespace

void TQzObject::HLog(const QString& AMsg, const QString& AMethodName) const
{
    TraceOutput(TObjectHelper::TraceLine(ClassName(), AMethodName, AMsg));
}

bool TComponentHelper::HIsDesigningState(const QObject* Component)
{
    Q_UNUSED(Component)
    return false;
}

bool TComponentHelper::HIsLoadingState(const QObject* Component)
{
    return HasState(Component, csLoading);
}

bool TComponentHelper::HIsDestroyingState(const QObject* Component)
{
    return HasState(Component, csDestroying);
}

void TComponentHelper::HLoading(QObject* Component)
{
    SetState(Component, csLoading, true);
}

void TComponentHelper::HLoaded(QObject* Component)
{
    SetState(Component, csLoading, false);
}

void TComponentHelper::HDestroying(QObject* Component)
{
    // Returns when the component is already marked, so a second call on a subtree does no repeat
    // work. Children are marked only after their owner.
    if (HIsDestroyingState(Component))
        return;
    SetState(Component, csDestroying, true);
    for (QObject* child : Component->children())
        HDestroying(child);
}

QString TComponentHelper::HGetFullNamePath(const QObject* Component)
{
    if (!Component)
        return {};
    QStringList parts;
    // Climbs from the component to the root and prepends each part, so the root comes first and
    // the component last.
    for (const QObject* c = Component; c; c = Owner(c))
        parts.prepend(OwnPart(c));
    return parts.join(u'.');
}

QString TComponentNameHelper::Normalize(const QString& AName)
{
    if (AName.isEmpty())
        return QStringLiteral("_");
    QString name = AName;
    // Replaces characters one by one: "2nd name" becomes "2nd_name", and the digit check below
    // then turns it into "_2nd_name".
    for (QChar& c : name) {
        if (!IsNameCharacter(c))
            c = u'_';
    }
    // front() is safe here because an empty name has already returned "_".
    if (name.front().isDigit())
        name.prepend(u'_');
    return name;
}

std::unique_ptr<QIODevice> TResourceStreamHelper::CreateRCDATA(const QString& ResName)
{
    auto stream = std::make_unique<QFile>(QStringLiteral(":/RCDATA/") + ResName);
    // Checking existence first makes a missing name, or a path that is a directory, raise
    // EResNotFound, as a failed open does. The unique_ptr frees the QFile when the exception is
    // thrown.
    if (!ExistsRCDATA(ResName) || !stream->open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ResName));
    return stream;
}

bool TResourceStreamHelper::Exists(const QString& ResName, const QString& ResType)
{
    // An empty name would point at the ":/RCDATA/" directory itself, and isFile rejects
    // directories in any case.
    return !ResName.isEmpty()
        && QFileInfo(QStringLiteral(":/%1/%2").arg(ResType, ResName)).isFile();
}

bool TResourceStreamHelper::ExistsRCDATA(const QString& ResName)
{
    return Exists(ResName, QStringLiteral("RCDATA"));
}

qint64 TStreamHelper::HWriteRawByteString(QIODevice& Stream, const QByteArray& AStr)
{
    // An empty array returns 0 without touching the device.
    if (AStr.isEmpty())
        return 0;
    return Stream.write(AStr);
}

bool TFileStreamHelper::HFlush(QFileDevice& File)
{
    // flush only hands Qt's buffer to the system, and fsync then forces it to the device. A file
    // without a descriptor (handle -1) gives false.
    if (!File.isOpen() || !File.flush())
        return false;
    const int handle = File.handle();
    return handle >= 0 && ::fsync(handle) == 0;
}

void TStringsHelper::AssignFromList(QStringList& Strings, const QStringList& AList)
{
    Strings = AList;
}
