#pragma once

// The log facade every part of the application writes through. It forwards to
// the ILoggingService registered in TQzServices; with none registered, logging
// is silent. Once found, the service is kept for the rest of the process, so
// lines written after it left the registry at shutdown still reach the file.

#include "Qz.SysUtils.Interfaces.h"
#include "Qz.System.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstddef>
#include <exception>
#include <type_traits>

class Log
{
public:
    Log() = delete;

    static void d(const QString& AMsg);
    static void i(const QString& AMsg);
    static void w(const QString& AMsg);
    static void e(const QString& AMsg);

    // Fmt filled with Args; with empty Args, Fmt is written as it stands.
    static void d(const QString& AFmt, const QVariantList& AArgs);
    static void i(const QString& AFmt, const QVariantList& AArgs);
    static void w(const QString& AFmt, const QVariantList& AArgs);
    static void e(const QString& AFmt, const QVariantList& AArgs);

    // "Tag (Instance.Method): Msg", or "Tag (Instance): Msg" when Method is empty.
    template <class T>
    requires std::is_class_v<T>
    static void d(const QString& ATag, const T* AInstance, const QString& AMethod,
                  const QString& AMsg)
    {
        WriteTagged(ATag, ObjToString(AInstance), AMethod, AMsg);
    }

    template <class T>
    requires std::is_class_v<T>
    static void d(const QString& ATag, const T* AInstance, const QString& AMsg)
    {
        WriteTagged(ATag, ObjToString(AInstance), QString(), AMsg);
    }

    // Debug line "minute:second:millisecond Msg".
    static void TimeStamp(const QString& AMsg);

    // "Nil", or the class name, "@", the address in hexadecimal and ")".
    template <class T>
    requires std::is_class_v<T>
    static QString ObjToString(const T* AInstance)
    {
        if (!AInstance)
            return ObjToString(nullptr);
        if constexpr (std::is_polymorphic_v<T>)
            return FormatObject(ClassNameOf(*AInstance), dynamic_cast<const void*>(AInstance));
        else
            return FormatObject(ClassNameOf(*AInstance), AInstance);
    }
    static QString ObjToString(std::nullptr_t);

    // Exception level: "Exception <class> message: <message>", followed by
    // " (in <AMethodName>)" when a method name is given, so that the log shows
    // where the exception was caught.
    static void Exception(const std::exception& AE, const QString& AMethodName = QString());

    // Releases the service the facade keeps; nothing is logged afterwards.
    // Runs at process exit.
    static void Finalize();

private:
    static void Write(const QString& AMessage, TLogLevel ALevel);
    static void WriteTagged(const QString& ATag, const QString& AInstance, const QString& AMethod,
                            const QString& AMsg);
    static QString FormatObject(const QString& AClassName, const void* AAddress);

    template <class T> static QString ClassNameOf(const T& AInstance)
    {
        if constexpr (requires { AInstance.ClassName(); })
            return AInstance.ClassName();
        else
            return QzClassName(AInstance);
    }
};
