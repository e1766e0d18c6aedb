#pragma once

// The few run-time facilities every unit leans on: the exception family that
// logs print by class name, the base of service interfaces and their GUIDs,
// and the class name of any object as the logs and registries show it.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <exception>
#include <typeinfo>

// Unqualified, demangled name of a type ("TShopifyConnection").
QString QzClassName(const std::type_info& AType);

template <typename T> QString QzClassName(const T& AObject)
{
    return QzClassName(typeid(AObject));
}

// Base of every exception the system raises. Logs write the most-derived class
// name and the message ("Exception EConvertError message: ...").
class Exception : public std::exception
{
public:
    explicit Exception(const QString& AMessage = QString());

    QString Message() const { return FMessage; }
    void SetMessage(const QString& AMessage);
    virtual QString ClassName() const { return QzClassName(*this); }

    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

#define QZ_DECLARE_EXCEPTION(Name, Base)                                                           \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

QZ_DECLARE_EXCEPTION(EConvertError, Exception);
QZ_DECLARE_EXCEPTION(EArgumentException, Exception);
QZ_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
QZ_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
QZ_DECLARE_EXCEPTION(EAssertionFailed, Exception);
QZ_DECLARE_EXCEPTION(EListError, Exception);
QZ_DECLARE_EXCEPTION(EInvalidOperation, Exception);
QZ_DECLARE_EXCEPTION(ENotSupportedException, Exception);
QZ_DECLARE_EXCEPTION(EInOutError, Exception);
QZ_DECLARE_EXCEPTION(EAbort, Exception);
// A call to the operating system failed; the message carries its error text.
QZ_DECLARE_EXCEPTION(EOSError, Exception);

// Raises EAssertionFailed with "Assertion failure" (or the given text) when the
// condition does not hold. Unlike assert(), it is checked in every build.
void QzAssert(bool ACondition, const QString& AMessage = QStringLiteral("Assertion failure"));

// Base of every service interface. Interfaces derive from it virtually, so an
// object that implements several of them has one IInterface part and can be
// cast from one interface to another.
class IInterface
{
public:
    virtual ~IInterface() = default;
};

// Declares a service interface's identity inside its class body:
// IID() is its GUID, InterfaceName() its name.
#define QZ_INTERFACE(Name, Guid)                                                                   \
public:                                                                                            \
    static const QUuid& IID()                                                                      \
    {                                                                                              \
        static const QUuid id(QStringLiteral(Guid));                                               \
        return id;                                                                                 \
    }                                                                                              \
    static QString InterfaceName()                                                                 \
    {                                                                                              \
        return QStringLiteral(#Name);                                                              \
    }                                                                                              \
                                                                                                   \
private:

// GUID text as the registries print it: braces and upper-case hexadecimal digits.
QString GUIDToString(const QUuid& AGuid);
