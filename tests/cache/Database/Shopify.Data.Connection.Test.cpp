#include "QtPrinters.h"
#include "Shopify.Data.Connection.h"
#include "TestCacheDatabase.h"
#include "TestLogRecorder.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

// An answer is written to the cache of the store it was asked of: while that
// store's file is open, not while another store's is, and again once the
// user has switched back to it.
TEST(StoreCacheTest, AnAnswersCacheIsWritableWhileItsStoresFileIsOpen)
{
    const std::shared_ptr<TTestLogRecorder> recorder = TTestLogRecorder::Shared();
    TestCacheDatabase database("store-a");
    const TStoreCache ofA = TStoreCache::Current();
    const QString fileOfA = database.App()->FileName();
    EXPECT_EQ(ofA.FileName(), fileOfA);
    EXPECT_EQ(ofA.Writable("TTest.Answer"), database.App());

    database.SwitchStore("store-b");
    recorder->Take();
    EXPECT_FALSE(ofA.IsOpenIn(*database.App()));
    EXPECT_EQ(ofA.Writable("TTest.Answer"), nullptr);
    EXPECT_EQ(recorder->TakeLevel(TTestLogRecorder::Warning),
              QStringList {"TTest.Answer: the answer belongs to the cache "
                           + QDir::toNativeSeparators(fileOfA)
                           + ", which is closed (another store is in use); it is dropped"});
    EXPECT_TRUE(TStoreCache::Current().IsOpenIn(*database.App()));

    database.SwitchStore("store-a");
    EXPECT_EQ(ofA.Writable("TTest.Answer"), database.App());
    EXPECT_EQ(TStoreCache().Writable("TTest.Answer"), nullptr) << "an answer of no cache";
}
