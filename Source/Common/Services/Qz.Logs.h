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

    static void d(const QString& Msg);
    static void i(const QString& Msg);
    static void w(const QString& Msg);
    static void e(const QString& Msg);

    // Fmt filled with Args; with empty Args, Fmt is written as it stands.
    static void d(const QString& Fmt, const QVariantList& Args);
    static void i(const QString& Fmt, const QVariantList& Args);
    static void w(const QString& Fmt, const QVariantList& Args);
    static void e(const QString& Fmt, const QVariantList& Args);

    // "Tag (Instance.Method): Msg", or "Tag (Instance): Msg" when Method is empty.
    template <class T>
    requires std::is_class_v<T>
    static void d(const QString& Tag, const T* Instance, const QString& Method, const QString& Msg)
    {
        WriteTagged(Tag, ObjToString(Instance), Method, Msg);
    }

    template <class T>
    requires std::is_class_v<T>
    static void d(const QString& Tag, const T* Instance, const QString& Msg)
    {
        WriteTagged(Tag, ObjToString(Instance), QString(), Msg);
    }

    // Debug line "minute:second:millisecond Msg".
    static void TimeStamp(const QString& Msg);

    // "Nil", or the class name, "@", the address in hexadecimal and ")".
    template <class T>
    requires std::is_class_v<T>
    static QString ObjToString(const T* Instance)
    {
        if (!Instance)
            return ObjToString(nullptr);
        if constexpr (std::is_polymorphic_v<T>)
            return FormatObject(ClassNameOf(*Instance), dynamic_cast<const void*>(Instance));
        else
            return FormatObject(ClassNameOf(*Instance), Instance);
    }
    static QString ObjToString(std::nullptr_t);

    // Exception level: "Exception <class> message: <message>", followed by
    // " (in <AMethodName>)" when a method name is given, so that the log shows
    // where the exception was caught.
    static void Exception(const std::exception& E, const QString& AMethodName = QString());

    // Releases the service the facade keeps; nothing is logged afterwards.
    // Runs at process exit.
    static void Finalize();

private:
    static void Write(const QString& AMessage, TLogLevel ALevel);
    static void WriteTagged(const QString& Tag, const QString& Instance, const QString& Method,
                            const QString& Msg);
    static QString FormatObject(const QString& AClassName, const void* AAddress);

    template <class T> static QString ClassNameOf(const T& Instance)
    {
        if constexpr (requires { Instance.ClassName(); })
            return Instance.ClassName();
        else
            return QzClassName(Instance);
    }
};
