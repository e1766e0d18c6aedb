#pragma once

// Small base classes of the foundation library and the operations it adds to
// Qt types: the plain object base, the re-entrancy guard, component state and
// names over QObject, raw-data resources, raw byte writes, durable file
// flushes and string-list assignment.

#include "Qz.System.h"

#include <QtCore/QFileDevice>
#include <QtCore/QIODevice>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

QZ_DECLARE_EXCEPTION(EResNotFound, Exception);

// Base of the library's and the application's plain classes.
class TQzObject
{
public:
    TQzObject() = default;
    virtual ~TQzObject() = default;

    // Most-derived, unqualified class name, as traces and logs print it.
    virtual QString ClassName() const { return QzClassName(*this); }

    static bool HAssigned(const TQzObject* Object) { return Object != nullptr; }
    // Silent trace point (see TObjectHelper::HLog).
    void HLog(const QString& AMsg, const QString& AMethodName = QString()) const;
};

// Re-entrancy guard: code that changes controls or data itself brackets the
// change with DisableUpdate/EnableUpdate, and change handlers ask CanUpdate.
struct TSkipChange
{
    int FSkipChange = 0;

    static TSkipChange Create() { return {}; }
    void DisableUpdate() { ++FSkipChange; }
    void EnableUpdate()
    {
        if (FSkipChange > 0)
            --FSkipChange;
    }
    bool CanUpdate() const { return FSkipChange == 0; }
};

// Component operations over QObject. A component's name is its objectName and
// its owner its parent. A top-level window (a widget without parent) counts as
// owned by the application object, as forms are, so its path starts with the
// application's part, "(QApplication)" for an unnamed application object.
struct TComponentHelper
{
    // There is no form designer at run time.
    static bool HIsDesigningState(const QObject* Component);
    // Between HLoading and HLoaded: the component is being built from its
    // stored description and its handlers should not react yet.
    static bool HIsLoadingState(const QObject* Component);
    // After HDestroying: the component is being torn down.
    static bool HIsDestroyingState(const QObject* Component);

    static void HLoading(QObject* Component);
    static void HLoaded(QObject* Component);
    // Marks the component and everything it owns as being destroyed; the
    // owner's destructor calls it first, before its parts go away.
    static void HDestroying(QObject* Component);

    // "(TApplication).FrameEdit.btnOk": the owner's path, ".", and the name,
    // or "(" + class name + ")" for a component without name.
    static QString HGetFullNamePath(const QObject* Component);
};

struct TComponentNameHelper
{
    static bool IsEmpty(const QString& AName) { return AName.isEmpty(); }
    // A valid component name: "" becomes "_", characters other than [0-9A-Za-z_]
    // become "_", and a leading digit gets a "_" in front.
    static QString Normalize(const QString& AName);
};

// Raw-data resources are Qt resources: a resource named N of type T is the
// file ":/T/N", so the raw-data resource "path_settings" is
// ":/RCDATA/path_settings".
struct TResourceStreamHelper
{
    // Opened for reading; raises EResNotFound when there is no such resource.
    static std::unique_ptr<QIODevice> CreateRCDATA(const QString& ResName);
    static bool Exists(const QString& ResName, const QString& ResType);
    static bool ExistsRCDATA(const QString& ResName);
};

struct TStreamHelper
{
    // Writes the bytes as they are; the number written, 0 for none, -1 on error.
    static qint64 HWriteRawByteString(QIODevice& Stream, const QByteArray& AStr);
};

struct TFileStreamHelper
{
    // Flushes Qt's buffer and has the system write the file's data to the
    // storage device; true on success.
    static bool HFlush(QFileDevice& File);
};

struct TStringsHelper
{
    static void AssignFromList(QStringList& Strings, const QStringList& AList);
};
