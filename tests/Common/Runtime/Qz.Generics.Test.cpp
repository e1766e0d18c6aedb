/*
 * Tests the dictionary types of the generics header by running each through adds, replacements,
 * lookups, removals and clears, then checking what can be observed. The ordered object dictionary
 * is filled with TCounted values, so the live-instance count shows which values the dictionary
 * frees and which it hands back to the caller. The other cases check that the string-to-int
 * dictionary overwrites on a repeated key, that the list-valued dictionaries keep one copy of each
 * item per key, and that the key-value store converts between its typed readers and writers.
 */
#include "Qz.Generics.h"
#include "Qz.System.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Counts its live instances, so the test sees which values were freed.
struct TCounted
{
    // Raised by the constructor and lowered by the destructor, so it equals the number of live
    // instances; it is static and outlives a test, so the test resets it before use.
    static inline int Alive = 0;

    explicit TCounted(int AId)
        : Id(AId)
    {
        ++Alive;
    }
    // Copying is deleted, so no stray copy can move the count; values reach the dictionary only
    // through the unique_ptr passed in.
    TCounted(const TCounted&) = delete;
    ~TCounted() { --Alive; }

    int Id;
};

using TDictionary = TObjectDictionaryWithIndex<QString, TCounted>;

// Walks positions 0 to Count() - 1 through GetKeyByIndex, so the result shows the kept key order,
// whether insertion order or sorted order.
QStringList KeysByIndex(const TDictionary& ADictionary)
{
    QStringList keys;
    for (qsizetype i = 0; i < ADictionary.Count(); ++i)
        keys.append(ADictionary.GetKeyByIndex(i));
    return keys;
}

} // namespace

TEST(GenericsTest, DictionaryWithIndexKeepsOrderAndOwnsItsValues)
{
    // Reset so that leftovers from an earlier test cannot shift the expected counts.
    TCounted::Alive = 0;
    {
        TDictionary dictionary;
        dictionary.Add(u"c"_s, std::make_unique<TCounted>(3));
        dictionary.Add(u"a"_s, std::make_unique<TCounted>(1));
        dictionary.Add(u"b"_s, std::make_unique<TCounted>(2));
        // The keys keep insertion order c, a, b; they are not sorted on insert.
        EXPECT_EQ(KeysByIndex(dictionary), (QStringList {u"c"_s, u"a"_s, u"b"_s}));
        EXPECT_EQ(dictionary.GetItemByIndex(0)->Id, 3);
        // A second Add for an existing key must throw; the TCounted(9) made for the call is still
        // freed, which the count of 3 on the next line confirms.
        EXPECT_THROW(dictionary.Add(u"a"_s, std::make_unique<TCounted>(9)), EListError);
        EXPECT_EQ(TCounted::Alive, 3);

        // Replacing keeps the position and frees the old value.
        dictionary.AddOrSetValue(u"a"_s, std::make_unique<TCounted>(10));
        // Still 3 after the replace: value 10 came in and value 1 was destroyed.
        EXPECT_EQ(TCounted::Alive, 3);
        EXPECT_EQ(KeysByIndex(dictionary), (QStringList {u"c"_s, u"a"_s, u"b"_s}));
        EXPECT_EQ(dictionary.GetItemByIndex(1)->Id, 10);

        // Sort orders the key list only; every key still finds its value.
        dictionary.AddOrSetValue(u"B"_s, std::make_unique<TCounted>(20));
        // The expected order puts "B" before "a", which matches a comparison by code unit, since
        // 'B' is 0x42 and 'a' is 0x61.
        dictionary.Sort();
        EXPECT_EQ(KeysByIndex(dictionary), (QStringList {u"B"_s, u"a"_s, u"b"_s, u"c"_s}));
        // Position 3 now holds key c, and its value is still 3, so values moved with their keys.
        EXPECT_EQ(dictionary.GetItemByIndex(3)->Id, 3);
        // The pairs follow the key order by index; each second member reaches the value the
        // dictionary still owns.
        const auto pairs = dictionary.ToArrayByIndex();
        ASSERT_EQ(pairs.size(), 4);
        EXPECT_EQ(pairs.at(1).first, u"a"_s);
        EXPECT_EQ(pairs.at(1).second->Id, 10);

        // Removing frees; extracting hands the value over; both leave the order.
        dictionary.Remove(u"a"_s);
        // The trace: 3 live, plus B(20) makes 4, and removing a(10) leaves 3.
        EXPECT_EQ(TCounted::Alive, 3);
        // Extract hands ownership to the caller, so B(20) stays alive and the count does not drop.
        std::unique_ptr<TCounted> extracted = dictionary.Extract(u"B"_s);
        ASSERT_TRUE(extracted);
        EXPECT_EQ(extracted->Id, 20);
        EXPECT_EQ(TCounted::Alive, 3);
        // A missing key is not an error here: Extract gives null and Remove does nothing.
        EXPECT_EQ(dictionary.Extract(u"missing"_s), nullptr);
        dictionary.Remove(u"missing"_s);
        EXPECT_EQ(KeysByIndex(dictionary), (QStringList {u"b"_s, u"c"_s}));
        EXPECT_EQ(dictionary.TryGetValue(u"c"_s)->Id, 3);
        EXPECT_EQ(dictionary.TryGetValue(u"a"_s), nullptr);

        // Positions outside the list.
        for (const qsizetype index : {qsizetype(-1), dictionary.Count()}) {
            EXPECT_EQ(dictionary.GetItemByIndex(index), nullptr);
            try {
                dictionary.GetKeyByIndex(index);
                ADD_FAILURE() << "no error for position " << index;
            } catch (const EListError& e) {
                EXPECT_EQ(e.Message(), u"Item not found"_s);
            }
        }

        dictionary.Clear();
        EXPECT_EQ(dictionary.Count(), 0);
        EXPECT_TRUE(dictionary.Keys().isEmpty());
        EXPECT_FALSE(dictionary.ContainsKey(u"b"_s));
        // Clear destroyed b and c; only B(20), still owned by the local extracted pointer, is
        // alive.
        EXPECT_EQ(TCounted::Alive, 1); // the extracted one

        // The dictionary stays usable after Clear.
        dictionary.Add(u"x"_s, std::make_unique<TCounted>(4));
        EXPECT_EQ(TCounted::Alive, 2);
    }
    // Leaving the scope destroys the dictionary, which frees x(4), and the extracted pointer,
    // which frees B(20).
    EXPECT_EQ(TCounted::Alive, 0);
}

TEST(GenericsTest, StrIntDic)
{
    TStrIntDic dictionary;
    int value = 0;
    // A failed TryGetValue returns false and also sets the output to -1; it does not leave the 0
    // in place.
    EXPECT_FALSE(dictionary.TryGetValue(u"missing"_s, value));
    EXPECT_EQ(value, -1);

    dictionary.Add(u"a"_s, 1);
    // Unlike the ordered dictionary above, a repeated Add overwrites without throwing, so
    // afterwards ContainsValue finds 5 but not 1.
    dictionary.Add(u"a"_s, 5);
    EXPECT_TRUE(dictionary.TryGetValue(u"a"_s, value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(dictionary.Contains(u"a"_s));
    EXPECT_TRUE(dictionary.ContainsValue(5));
    EXPECT_FALSE(dictionary.ContainsValue(1));

    dictionary.Remove(u"a"_s);
    EXPECT_FALSE(dictionary.Contains(u"a"_s));
    dictionary.Add(u"b"_s, 2);
    dictionary.Clear();
    EXPECT_FALSE(dictionary.ContainsValue(2));
}

TEST(GenericsTest, DictionaryWithListValue)
{
    TStrDictionaryWithListValue dictionary;
    // A key has no list until its first item is added, so the lookup gives null.
    EXPECT_EQ(dictionary.GetListForKey(u"k"_s), nullptr);

    dictionary.AddValueItem(u"k"_s, u"x"_s);
    // The duplicate "x" is not appended; the expected list holds it once.
    dictionary.AddValueItem(u"k"_s, u"x"_s);
    dictionary.AddValueItem(u"k"_s, u"y"_s);
    ASSERT_NE(dictionary.GetListForKey(u"k"_s), nullptr);
    EXPECT_EQ(*dictionary.GetListForKey(u"k"_s), (QStringList {u"x"_s, u"y"_s}));

    // Add replaces the whole list for the key rather than extending it.
    dictionary.Add(u"k"_s, {u"z"_s});
    EXPECT_EQ(*dictionary.GetListForKey(u"k"_s), QStringList {u"z"_s});
    TIntListOfIntDic numbers;
    // The same value under two keys makes two entries; Count counts keys.
    numbers.AddValueItem(1, 7);
    numbers.AddValueItem(2, 7);
    EXPECT_EQ(numbers.Count(), 2);
    numbers.Remove(1);
    EXPECT_FALSE(numbers.GetIsKeyExist(1));
    EXPECT_TRUE(numbers.GetIsKeyExist(2));
}

TEST(GenericsTest, KeyValueDicTypedReadersAndWriters)
{
    TQzStrValues values;
    QObject object;
    values.SetValueAsInteger(u"int"_s, 42);
    values.SetValueAsInt64(u"int64"_s, qint64(1) << 40);
    values.SetValueAsString(u"text"_s, u"12"_s);
    values.SetValueAsBoolean(u"bool"_s, true);
    values.SetValueAsExtended(u"float"_s, 2.5);
    values.SetValueAsObject(u"object"_s, &object);
    // Stores an explicit null variant, which the Def readers treat like a missing key.
    values.SetValue(u"null"_s, VarNull());
    values.SetValue(u"word"_s, u"abc"_s);

    EXPECT_EQ(values.GetValueAsInteger(u"int"_s), 42);
    EXPECT_EQ(values.GetValueAsInt64(u"int64"_s), qint64(1) << 40);
    // Readers convert across types: the integer 42 reads back as the string "42", and the string
    // "12" reads back as the integer 12.
    EXPECT_EQ(values.GetValueAsString(u"int"_s), u"42"_s);
    EXPECT_EQ(values.GetValueAsInteger(u"text"_s), 12);
    EXPECT_TRUE(values.GetValueAsBoolean(u"bool"_s));
    EXPECT_DOUBLE_EQ(values.GetValueAsExtended(u"float"_s), 2.5);
    EXPECT_EQ(values.GetValueAsObject(u"object"_s), &object);
    EXPECT_EQ(values.GetValueAsObject(u"missing"_s), nullptr);

    EXPECT_EQ(values.GetValueAsIntegerDef(u"missing"_s, 7), 7);
    // The Def readers return the default both for a missing key and for a key holding null.
    EXPECT_EQ(values.GetValueAsIntegerDef(u"null"_s, 7), 7);
    EXPECT_EQ(values.GetValueAsStringDef(u"missing"_s, u"d"_s), u"d"_s);
    // A missing key gives an empty variant, not an exception.
    EXPECT_TRUE(VarIsEmpty(values.GetValue(u"missing"_s)));
    // Text that is not a number raises EConvertError instead of falling back to a default.
    EXPECT_THROW(values.GetValueAsInteger(u"word"_s), EConvertError);

    TQzStrValues copy;
    copy.SetValueAsInteger(u"other"_s, 1);
    // Assign replaces the contents: the key set only in copy is gone afterwards.
    copy.Assign(values);
    EXPECT_FALSE(copy.GetIsKeyExist(u"other"_s));
    EXPECT_EQ(copy.GetValueAsInteger(u"int"_s), 42);
    // Removing from copy leaves values untouched, so Assign did not make the two share entries.
    copy.Remove(u"int"_s);
    EXPECT_FALSE(copy.GetIsKeyExist(u"int"_s));
    EXPECT_TRUE(values.GetIsKeyExist(u"int"_s));
    values.Clear();
    EXPECT_TRUE(values.Items().isEmpty());
}
