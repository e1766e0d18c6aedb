/*
 * Thin wrappers over a QHash from text to int. Add overwrites an existing key, ContainsValue scans
 * every value linearly, and TryGetValue sets the out value to -1 on a miss as well as returning
 * false.
 */
#include "Qz.Generics.h"

#include <algorithm>

void TStrIntDic::Add(const QString& AKey, int AValue)
{
    FItems.insert(AKey, AValue);
}

void TStrIntDic::Remove(const QString& AKey)
{
    FItems.remove(AKey);
}

void TStrIntDic::Clear()
{
    FItems.clear();
}

bool TStrIntDic::Contains(const QString& AKey) const
{
    return FItems.contains(AKey);
}

bool TStrIntDic::ContainsValue(int AValue) const
{
    return std::find(FItems.cbegin(), FItems.cend(), AValue) != FItems.cend();
}

bool TStrIntDic::TryGetValue(const QString& AKey, int& AValue) const
{
    const auto found = FItems.constFind(AKey);
    AValue = found == FItems.cend() ? -1 : found.value();
    return found != FItems.cend();
}
