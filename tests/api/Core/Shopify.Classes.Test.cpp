/*
 * Tests the Shopify core helpers: where TShopifyPath puts its folders, how TUtils turns URLs into
 * file names and logs exceptions, when a TImageLoadInfo counts as empty, the SQL the builder
 * writes, the shared cryptor, and which store domains are accepted. The path tests use a fixture
 * that points HOME at a temporary folder in SetUp and puts it back in TearDown, so any folder the
 * getters create lands there. The cryptor and domain tests change the global TShopifyConfig and
 * call Reset or check the value afterwards, so later tests see the defaults.
 */
#include "Qz.Crypt.h"
#include "Shopify.Classes.h"
#include "Shopify.Config.h"
#include "TestAppFolder.h"
#include "TestLogRecorder.h"
#include "TestTempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

// HOME pointed at a temporary folder for the life of the test.
class ShopifyPathTest : public ::testing::Test
{
protected:
    // HOME is saved before it is overwritten, so TearDown can put back the value the process
    // started with.
    void SetUp() override
    {
        FSavedHome = qgetenv("HOME");
        qputenv("HOME", FHome.path().toUtf8());
    }
    void TearDown() override { qputenv("HOME", FSavedHome); }

    // The expected application root under the temporary HOME, ending in '/' like the folders the
    // getters return.
    QString Root() const { return TestAppFolder(FHome.path()) + u'/'; }

    TestTempDir FHome;
    QByteArray FSavedHome;
};

// A plain type with no ClassName; ExceptionLog must still log it under the name TFoo.
class TFoo
{
};

// Overrides ClassName, so the log entry reads TRenamed.Bar: for a TQzObject the logger takes
// ClassName() rather than the C++ type name.
class TNamedObject : public TQzObject
{
public:
    QString ClassName() const override { return QStringLiteral("TRenamed"); }
};

} // namespace

// With no local AppData, GetLocalAppDataDir still reports AppDir plus "AppData/" but does not
// create it. Every other getter returns a folder under Root() and creates it. GetDataDir(false)
// drops the trailing '/', and an empty store name drops the store level, giving "Cache/Images/".
TEST_F(ShopifyPathTest, FoldersLieInTheUserDataFolderWithoutLocalAppData)
{
    ASSERT_FALSE(TShopifyPath::HasLocalAppData());
    EXPECT_EQ(TShopifyPath::GetLocalAppDataDir(), TQzPath::AppDir() + QStringLiteral("AppData/"));
    EXPECT_FALSE(QFileInfo::exists(TShopifyPath::GetLocalAppDataDir()));

    struct Case
    {
        const char* name;
        QString folder;
        QString expected;
    };
    // The getters run while this array is built, so each folder already exists when the loop
    // checks isDir.
    const Case cases[] = {
        {"app data", TShopifyPath::GetAppDataDir(), Root()},
        {"data with delimiter", TShopifyPath::GetDataDir(true), Root() + "Data/"},
        {"data by default", TShopifyPath::GetDataDir(), Root() + "Data/"},
        {"data without delimiter", TShopifyPath::GetDataDir(false), Root() + "Data"},
        {"logs", TShopifyPath::GetLogDir(), Root() + "Logs/"},
        {"cache", TShopifyPath::GetCacheDir("my-store"), Root() + "Cache/my-store/"},
        {"images", TShopifyPath::GetCacheImageDir("my-store"), Root() + "Cache/my-store/Images/"},
        {"thumbs", TShopifyPath::GetCacheThumbDir("my-store"), Root() + "Cache/my-store/Thumbs/"},
        {"no store", TShopifyPath::GetCacheImageDir(""), Root() + "Cache/Images/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.folder, c.expected);
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << "the folder is created";
    }
}

// An unset or relative XDG_DATA_HOME falls back to Root(), while an absolute one holds the app
// folder. A folder already present in HOME wins even when XDG_DATA_HOME is set.
TEST_F(ShopifyPathTest, TheFolderFollowsTheUserDataFolderAndAFolderLeftInHomeStaysInUse)
{
    TestTempDir dataHome;
    const QString legacy = FHome.path() + QStringLiteral("/Velmora/Crateline for Shopify/");
    const struct
    {
        const char* Name;
        QString DataHome;
        bool Legacy;
        QString Expected;
    } cases[] = {
        {"unset", QString(), false, Root()},
        {"absolute", dataHome.path(), false,
         dataHome.path() + QStringLiteral("/Velmora/Crateline for Shopify/")},
        {"relative, ignored", QStringLiteral("data"), false, Root()},
        {"left in home", dataHome.path(), true, legacy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.DataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", c.DataHome.toUtf8());
        // The legacy case is listed last because the folder made here is not removed and would
        // change the result of any case after it.
        if (c.Legacy) {
            ASSERT_TRUE(QDir().mkpath(legacy));
        }
        EXPECT_EQ(TShopifyPath::GetAppDataDir(), c.Expected);
        EXPECT_TRUE(QFileInfo(c.Expected).isDir());
    }
    // TearDown restores only HOME, so the variable is cleared here to keep it out of later tests.
    qunsetenv("XDG_DATA_HOME");
}

// Nothing is cached: a deleted log folder is made again with the same path, and a new HOME moves
// the result at once.
TEST_F(ShopifyPathTest, FoldersAreWorkedOutAnewOnEachCall)
{
    const QString logs = TShopifyPath::GetLogDir();
    ASSERT_TRUE(QDir(logs).removeRecursively());
    EXPECT_EQ(TShopifyPath::GetLogDir(), logs);
    EXPECT_TRUE(QFileInfo(logs).isDir());

    TestTempDir otherHome;
    qputenv("HOME", otherHome.path().toUtf8());
    EXPECT_TRUE(TShopifyPath::GetLogDir().startsWith(otherHome.path()));
}

// Dots, slashes, a leading '-' and spaces are refused with EArgumentException. For "../x" the
// cache folder would have been Root()+"Cache/../x/", which is Root()+"x", and the check below
// confirms that folder was not made.
TEST_F(ShopifyPathTest, StoreNamesThatLeadOutOfTheCacheAreRefused)
{
    for (const char* name : {"..", "../x", "a/b", "-x", "my store"})
        EXPECT_THROW(TShopifyPath::GetCacheImageDir(QString::fromUtf8(name)), EArgumentException)
            << name;
    EXPECT_FALSE(QFileInfo::exists(Root() + "x")) << "nothing is created outside the cache";
}

// Surrounding whitespace, the query and the fragment are dropped, and empty or blank trailing
// segments are skipped. The name is then percent-decoded, so "folder/%20/" gives "folder". A
// decoded "." or "..", a slash, a backslash or a NUL gives an empty result.
TEST(UtilsTest, Url2FileNameGivesTheLastPlainSegmentOfThePath)
{
    struct Case
    {
        const char* url;
        const char* fileName;
    };
    const Case cases[] = {
        {"https://cdn.shopify.com/s/files/1/0001/products/shoe.jpg?v=1654", "shoe.jpg"},
        {"https://cdn.shopify.com/s/files/shoe.jpg#top", "shoe.jpg"},
        {"https://cdn.shopify.com/s/files/folder/", "folder"},
        {"https://cdn.shopify.com/s/files/folder//", "folder"},
        {"https://cdn.shopify.com/s/files/folder/%20/", "folder"},
        {"  https://cdn.shopify.com/a/b.png  ", "b.png"},
        {"https://cdn.shopify.com/a/my%20shoe.png", "my shoe.png"},
        {"/relative/path/c.gif", "c.gif"},
        {"d.webp", "d.webp"},
        {"", ""},
        {" \t ", ""},
        {"https://cdn.shopify.com", ""},
        {"https://cdn.shopify.com/", ""},
        // Names that are no plain file name are refused.
        {"https://cdn.shopify.com/a/..", ""},
        {"https://cdn.shopify.com/a/.", ""},
        {"https://cdn.shopify.com/a/..%2Fsettings.dat", ""},
        {"https://cdn.shopify.com/a/..%5csettings.dat", ""},
        {"https://cdn.shopify.com/a/x%00.png", ""},
        {"https://cdn.shopify.com/a/b\\c.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(TUtils::Url2FileName(QString::fromUtf8(c.url)), QString::fromUtf8(c.fileName));
    }
}

TEST(UtilsTest, ExceptionsAreLoggedUnderClassAndMethod)
{
    // The class is prefixed unless the method already starts with "Class.", so no name is doubled.
    EXPECT_EQ(TUtils::ExceptionMethodName("TFoo", "TFoo.Bar"), QStringLiteral("TFoo.Bar"));
    EXPECT_EQ(TUtils::ExceptionMethodName("TFoo", "Bar"), QStringLiteral("TFoo.Bar"));
    EXPECT_EQ(TUtils::ExceptionMethodName("TUtils", "Url2FileName"),
              QStringLiteral("TUtils.Url2FileName"));

    // Both forms log without raising, and the entry names where it was caught.
    const std::shared_ptr<TTestLogRecorder> log = TTestLogRecorder::Shared();
    // Clears entries left by earlier tests, so only the three logged below are compared.
    log->Take();
    const EConvertError error(QStringLiteral("bad"));
    // The form without an object logs under TUtils.
    EXPECT_NO_THROW(TUtils::ExceptionLog(error, QStringLiteral("Run")));
    EXPECT_NO_THROW(TUtils::ExceptionLog(TFoo(), error, QStringLiteral("Bar")));
    EXPECT_NO_THROW(TUtils::ExceptionLog(TNamedObject(), error, QStringLiteral("Bar")));
    EXPECT_EQ(log->TakeLevel(TTestLogRecorder::Exception),
              QStringList({"Exception EConvertError message: bad (in TUtils.Run)",
                           "Exception EConvertError message: bad (in TFoo.Bar)",
                           "Exception EConvertError message: bad (in TRenamed.Bar)"}));
}

TEST(ImageLoadInfoTest, IsEmptyWhenIdFileOrUrlIsBlank)
{
    // Only the address of sender is used, as an identity that Create(info) must copy.
    const int sender = 0;
    const TImageLoadInfo info = TImageLoadInfo::Create(&sender, TShopifyID("gid://shopify/Image/1"),
                                                       "a.png", "https://cdn/a.png");
    EXPECT_FALSE(info.IsEmpty());
    EXPECT_EQ(TImageLoadInfo::Create(info).FSender, &sender);

    TImageLoadInfo copy;
    copy.Assign(info);
    // A name of only whitespace counts as blank, just as a default ID or a cleared URL does.
    copy.FFileName = QStringLiteral(" ");
    EXPECT_TRUE(copy.IsEmpty());
    copy = info;
    copy.FId = TShopifyID();
    EXPECT_TRUE(copy.IsEmpty());
    copy = info;
    copy.FUrl.clear();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(ShopifySqlBuilderTest, JoinsAndSubSelects)
{
    EXPECT_EQ(TShopifySqlBuilderHelper::New()
                  .Select()
                  .Field("title", "p")
                  .From()
                  .TableWA("products", "p")
                  .LeftJoin()
                  .TableWA("variants", "v")
                  .On()
                  .JoinCondition("v", "product_id", "p", "id")
                  .Where()
                  .Append("p.status = :status")
                  .ToSQL(),
              QStringLiteral("SELECT p.title FROM products AS p LEFT JOIN variants AS v ON "
                             "(v.product_id=p.id) WHERE p.status = :status"));

    // FromSelect puts the inner query on its own lines inside parentheses, and Alias adds "AS t "
    // with a trailing space.
    EXPECT_EQ(TShopifySqlBuilderHelper::New()
                  .Select()
                  .AllFields()
                  .FromSelect("SELECT id FROM products")
                  .Alias("t")
                  .ToSQL(),
              QStringLiteral("SELECT * FROM (\nSELECT id FROM products\n) AS t "));

    // The two-argument JoinCondition takes qualified columns and pads the result with spaces.
    EXPECT_EQ(TShopifySqlBuilderHelper::New().JoinCondition("a.id", "b.id").ToSQL(),
              QStringLiteral(" (a.id=b.id) "));
}

TEST(ShopifyCryptorTest, EnciphersUnderTheConfiguredKeyAndVector)
{
    // Default() hands out one shared instance, as the second call confirms.
    const std::shared_ptr<TShopifyCryptor> cryptor = TShopifyCryptor::Default();
    ASSERT_NE(cryptor, nullptr);
    EXPECT_EQ(TShopifyCryptor::Default(), cryptor);
    EXPECT_EQ(TShopifyConfig::DefaultCryptorKey.size(), 8);
    EXPECT_EQ(TShopifyConfig::DefaultCryptorIV.size(), 16);

    const QString token = QStringLiteral("shpat_0123456789abcdef");
    const QString enciphered = cryptor->EncryptString(token);
    EXPECT_EQ(enciphered,
              TCrypt::Encrypt(token, TShopifyConfig::DefaultCryptorKey,
                              TShopifyConfig::DefaultCryptorIV));
    EXPECT_NE(enciphered, token);
    EXPECT_EQ(cryptor->DecryptString(enciphered), token);

    // The same cryptor picks up the new key and vector, so it reads the config on each call. The
    // misread value is taken before Reset and compared after it.
    TShopifyConfig::SetCryptorKey(QStringLiteral("other-k1"));
    TShopifyConfig::SetCryptorIV(QStringLiteral("another-vector16"));
    const QString underOther = cryptor->EncryptString(token);
    const QString misread = cryptor->DecryptString(enciphered);
    EXPECT_EQ(cryptor->DecryptString(underOther), token);
    // Reset puts back the default key and vector, and the old ciphertext decrypts again.
    TShopifyConfig::Reset();

    EXPECT_NE(underOther, enciphered);
    EXPECT_NE(misread, token);
    EXPECT_EQ(cryptor->DecryptString(enciphered), token);
}

// A domain is one or more hyphen-safe labels with an optional numeric port. Paths, queries, user
// info, fragments, empty labels, the port "port", the port "123456" and a leading hyphen are all
// refused.
TEST(ShopifyConfigTest, StoreDomainIsAHostWithAnOptionalPort)
{
    EXPECT_EQ(TShopifyConfig::StoreDomain(), QStringLiteral("myshopify.com"));
    for (const char* domain : {"myshopify.com", "localhost:8080", "a-b.example.org", "localhost"})
        EXPECT_TRUE(TShopifyConfig::IsValidStoreDomain(QString::fromUtf8(domain))) << domain;
    for (const char* domain : {"", ".com", "evil.com/x", "evil.com?x", "user@evil.com", "evil.com#",
                               "a..b", "host:port", "host:123456", "-a.com"})
        EXPECT_FALSE(TShopifyConfig::IsValidStoreDomain(QString::fromUtf8(domain))) << domain;
    // A refused domain throws and leaves the current domain unchanged.
    EXPECT_THROW(TShopifyConfig::SetStoreDomain("evil.com/x"), EArgumentException);
    EXPECT_EQ(TShopifyConfig::StoreDomain(), QStringLiteral("myshopify.com"));
}
