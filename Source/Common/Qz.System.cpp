/*
 * Holds core helpers: class names made readable by demangling, an exception that keeps its message
 * both as a QString and as UTF-8 bytes, an assertion that throws, and GUID text.
 */
#include "Qz.System.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

QString QzClassName(const std::type_info& type)
{
    int status = 0;
    // The demangled buffer is allocated with malloc and freed with std::free. On failure the
    // mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
}

Exception::Exception(const QString& message)
{
    SetMessage(message);
}

void Exception::SetMessage(const QString& message)
{
    FMessage = message;
    // Both copies are set together, so they never disagree.
    FWhat = message.toUtf8();
}

void QzAssert(bool condition, const QString& message)
{
    if (!condition)
        throw EAssertionFailed(message);
}

QString GUIDToString(const QUuid& guid)
{
    // The braced form in upper case.
    return guid.toString(QUuid::WithBraces).toUpper();
}
