#pragma once

// The base of every data model and view model: an object that views subscribe
// to for numbered messages and that reloads its data when asked to refresh,
// optionally with named arguments (the page to show, the record to load, ...).
// TModelParams reads one typed argument out of such a list.

#include "Qz.Messaging.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One named refresh argument, such as {"PageIndex", 2} or {"ReloadData", true}.
struct TModelArg
{
    QString Key;
    QVariant Value;

    bool operator==(const TModelArg&) const = default;
};

// The arguments of one refresh. A key may occur more than once; which of its
// pairs counts is up to the reading operation of TModelParams.
using TModelArgs = QList<TModelArg>;

// Owned by whoever created it (the model factory, a view or a view model);
// subscribers unsubscribe before it is freed.
class TModelAbstract : public TQzMessageListener
{
public:
    TModelAbstract() = default;
    ~TModelAbstract() override = default;

    // The most-derived class name without namespaces ("TModelProductData"),
    // under which the model factory keeps shared models.
    QString ClassName() const;

    template <class T> static QString ClassNameOf() { return QzClassName(typeid(T)); }

    // DoRefresh with no arguments; it sends nothing of its own, also in
    // descendants that notify around Refresh(Args).
    void Refresh();
    // DoRefresh(Args). Descendants override it to notify around the refresh.
    virtual void Refresh(const TModelArgs& AArgs);

protected:
    // Reloads the model's data; every model says what reloading means for it.
    virtual void DoRefresh(const TModelArgs& AArgs) = 0;
};

// Reads one argument out of a refresh argument list. Keys compare exactly,
// letter case included.
class TModelParams
{
public:
    TModelParams() = delete;

    // The first pair with key AKey whose value is a Boolean (an integer 1 is
    // not) sets AValue, result true. Without one the result is false and
    // AValue keeps what the caller put there: set the default before the call.
    static bool ParseArgsValue(const TModelArgs& AArgs, const QString& AKey, bool& AValue);

    // The same for the first pair whose value is of an integer kind. A value
    // outside the 32-bit range raises EConvertError.
    static bool ParseArgsValue(const TModelArgs& AArgs, const QString& AKey, int& AValue);

    // The value of the last pair with key AKey whose value is a string; the
    // empty string when there is none.
    static QString ParseArgsValue(const TModelArgs& AArgs, const QString& AKey);
};

// A name with a value of any type.
template <typename T> struct TNameAndValue
{
    QString Name;
    T Value {};

    TNameAndValue() = default;
    TNameAndValue(const QString& AName, const T& AValue)
        : Name(AName)
        , Value(AValue)
    {
    }
};
