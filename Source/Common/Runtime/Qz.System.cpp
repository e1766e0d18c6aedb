/*
 * Implements the helpers declared in Qz.System.h: the unqualified class name, the exception
 * message, the assertion check and the GUID text. Exception keeps its message twice, as a QString
 * and as UTF-8 bytes, so what() can return a pointer that lives as long as the exception.
 */
#include "Qz.System.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

QString QzClassName(const std::type_info& AType)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status), std::free);
    // If demangling fails (non-zero status or a null result), the raw mangled name is used
    // instead.
    const QString name
        = QString::fromLatin1(status == 0 && demangled ? demangled.get() : AType.name());
    // Drop the namespaces in front of the class ("(anonymous namespace)::TFoo"
    // gives "TFoo"), but not those inside the template arguments.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'<' || c == u'(')
            ++depth;
        else if (c == u'>' || c == u')')
            --depth;
        else if (depth == 0 && c == u':' && i + 1 < name.size() && name.at(i + 1) == u':')
            start = i + 2;
    }
    return name.mid(start);
}

Exception::Exception(const QString& AMessage)
{
    SetMessage(AMessage);
}

void Exception::SetMessage(const QString& AMessage)
{
    FMessage = AMessage;
    FWhat = AMessage.toUtf8();
}

void QzAssert(bool ACondition, const QString& AMessage)
{
    if (!ACondition)
        throw EAssertionFailed(AMessage);
}

QString GUIDToString(const QUuid& AGuid)
{
    return AGuid.toString(QUuid::WithBraces).toUpper();
}
