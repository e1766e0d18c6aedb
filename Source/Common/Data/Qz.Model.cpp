/*
 * Implements the refresh entry points of the model base and the typed readers of refresh
 * arguments. Both Refresh overloads end in the pure DoRefresh, the one without arguments with an
 * empty list. Each reader scans the list for a pair whose key and value type both match. The
 * Boolean and integer readers take the first match from the front, and the string reader takes the
 * first match from the back.
 */
#include "Qz.Model.h"

#include "Qz.Variants.h"

#include <limits>

QString TModelAbstract::ClassName() const
{
    return QzClassName(*this);
}

void TModelAbstract::Refresh()
{
    DoRefresh({});
}

void TModelAbstract::Refresh(const TModelArgs& AArgs)
{
    DoRefresh(AArgs);
}

bool TModelParams::ParseArgsValue(const TModelArgs& AArgs, const QString& AKey, bool& AValue)
{
    for (const TModelArg& arg : AArgs) {
        if (arg.Key == AKey && arg.Value.typeId() == QMetaType::Bool) {
            AValue = arg.Value.toBool();
            return true;
        }
    }
    return false;
}

bool TModelParams::ParseArgsValue(const TModelArgs& AArgs, const QString& AKey, int& AValue)
{
    for (const TModelArg& arg : AArgs) {
        // A pair with the right key but a non-integer value is skipped, so a later integer pair
        // with the same key can still match.
        if (arg.Key != AKey || !VarIsOrdinal(arg.Value))
            continue;
        // Every integer kind fits into one of these two.
        const bool isUnsigned
            = arg.Value.typeId() == QMetaType::ULongLong || arg.Value.typeId() == QMetaType::UInt;
        // Unsigned kinds can only overflow upward, so they are checked against the maximum alone;
        // signed ones are checked against both bounds. For example, a qint64 of 3000000000 fails
        // and throws.
        const bool fits = isUnsigned
            ? arg.Value.toULongLong() <= quint64(std::numeric_limits<int>::max())
            : arg.Value.toLongLong() >= std::numeric_limits<int>::min()
                && arg.Value.toLongLong() <= std::numeric_limits<int>::max();
        if (!fits)
            throw EConvertError(QStringLiteral("Argument \"%1\": %2 is out of the integer range")
                                    .arg(AKey, arg.Value.toString()));
        // Reached only when the value fits, so the narrowing keeps the number unchanged.
        AValue = int(arg.Value.toLongLong());
        return true;
    }
    return false;
}

QString TModelParams::ParseArgsValue(const TModelArgs& AArgs, const QString& AKey)
{
    // Walking backwards makes the last string pair with the key win over earlier ones.
    for (auto it = AArgs.crbegin(); it != AArgs.crend(); ++it) {
        if (it->Key == AKey && it->Value.typeId() == QMetaType::QString)
            return it->Value.toString();
    }
    return QString();
}
