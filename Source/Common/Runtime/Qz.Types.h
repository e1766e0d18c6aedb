#pragma once

// The outcome of waiting on a synchronisation object, and its helper.

#include <QtCore/QString>

enum class TWaitResult
{
    wrSignaled,
    wrTimeout,
    wrAbandoned,
    wrError,
    wrIOCompletion
};

class TWaitResultHelper
{
public:
    // "wrSignaled", "wrTimeout", "wrAbandoned", "wrError", "wrIOCompletion";
    // "Unknown" for anything else.
    static QString ToString(TWaitResult AResult);

    static bool IsSignaled(TWaitResult AResult) { return AResult == TWaitResult::wrSignaled; }
    static bool IsTimeout(TWaitResult AResult) { return AResult == TWaitResult::wrTimeout; }
    static bool IsAbandoned(TWaitResult AResult) { return AResult == TWaitResult::wrAbandoned; }
    static bool IsError(TWaitResult AResult) { return AResult == TWaitResult::wrError; }
    static bool IsIOCompletion(TWaitResult AResult)
    {
        return AResult == TWaitResult::wrIOCompletion;
    }
};
