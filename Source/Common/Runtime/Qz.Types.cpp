/*
 * Maps each TWaitResult to its enumerator's name; a value outside the enum, reachable through a
 * cast, falls past the switch to "Unknown".
 */
#include "Qz.Types.h"

QString TWaitResultHelper::ToString(TWaitResult AResult)
{
    switch (AResult) {
    case TWaitResult::wrSignaled:
        return QStringLiteral("wrSignaled");
    case TWaitResult::wrTimeout:
        return QStringLiteral("wrTimeout");
    case TWaitResult::wrAbandoned:
        return QStringLiteral("wrAbandoned");
    case TWaitResult::wrError:
        return QStringLiteral("wrError");
    case TWaitResult::wrIOCompletion:
        return QStringLiteral("wrIOCompletion");
    }
    return QStringLiteral("Unknown");
}
