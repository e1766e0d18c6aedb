#include "Qz.Generics.h"

#include <algorithm>

void TStrIntDic::Add(const QString& key, int value)
{
    FItems.insert(key, value);
}

void TStrIntDic::Remove(const QString& key)
{
    FItems.remove(key);
}

void TStrIntDic::Clear()
{
    FItems.clear();
}

bool TStrIntDic::Contains(const QString& key) const
{
    return FItems.contains(key);
}

bool TStrIntDic::ContainsValue(int value) const
{
    return std::find(FItems.cbegin(), FItems.cend(), value) != FItems.cend();
}

bool TStrIntDic::TryGetValue(const QString& key, int& value) const
{
    const auto found = FItems.constFind(key);
    value = found == FItems.cend() ? -1 : found.value();
    return found != FItems.cend();
}
