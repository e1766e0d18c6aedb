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
    static QString ToString(TWaitResult result);

    static bool IsSignaled(TWaitResult result) { return result == TWaitResult::wrSignaled; }
    static bool IsTimeout(TWaitResult result) { return result == TWaitResult::wrTimeout; }
    static bool IsAbandoned(TWaitResult result) { return result == TWaitResult::wrAbandoned; }
    static bool IsError(TWaitResult result) { return result == TWaitResult::wrError; }
    static bool IsIOCompletion(TWaitResult result) { return result == TWaitResult::wrIOCompletion; }
};
