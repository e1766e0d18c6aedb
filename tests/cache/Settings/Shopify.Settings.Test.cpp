#include "Qz.Analytics.Google.h"
#include "Qz.Crypt.h"
#include "Qz.Logs.h"
#include "Qz.Services.h"
#include "Shopify.Config.h"
#include "Shopify.Settings.h"
#include "TestAppFolder.h"
#include "TestLogRecorder.h"
#include "TestTempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStringEncoder>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr TLogLevel Warning = 3;
constexpr TLogLevel Error = 4;

// Records the connections that TMessageConfigActivate announces.
class TActivationRecorder
{
public:
    TActivationRecorder()
        : FId(TMessageManager::DefaultManager().SubscribeToMessage<TMessageConfigActivate>(
            [this](const TMessageConfigActivate& AMessage) { FItems.append(AMessage.Value()); }))
    {
    }
    ~TActivationRecorder()
    {
        TMessageManager::DefaultManager().Unsubscribe<TMessageConfigActivate>(FId);
    }

    QList<const TConfigItem*> FItems;

private:
    TMessageManager::TSubscriptionID FId;
};

const QString Token = QStringLiteral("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");
const QString ApiKey = QStringLiteral("9b1f0c2d7e3a4b5c");
const QString NonAsciiName = QStringLiteral("L\u00e4den \u00dc");

TConfigItem* AddConnection(TAppSettings& ASettings, const QString& AName,
                           const QString& AStoreName = QString(), const QString& AKey = QString(),
                           const QString& APass = QString(), bool AShowIDs = false)
{
    TConfigItem* item = ASettings.CreateItem();
    item->SetConfigName(AName);
    item->SetStoreName(AStoreName);
    item->SetApiKey(AKey);
    item->SetApiPass(APass);
    item->SetShowIDs(AShowIDs);
    return item;
}

QStringList ConfigNames(const TAppSettings& ASettings)
{
    QStringList names;
    ASettings.GetConfigNames(&names);
    return names;
}

int FileMode(const QString& APath)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(APath).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// The key or vector text as the cipher's zero-filled 16-byte buffer, in hex.
QByteArray HexBuffer(const QString& AText)
{
    QByteArray buffer = AText.toUtf8();
    buffer.resize(16, '\0');
    return buffer.toHex();
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedHome = qgetenv("HOME");
        qputenv("HOME", FHome.path().toUtf8());
        FLog = TTestLogRecorder::Shared();
        FLog->Take();
        TShopifyConfig::Reset();
    }
    void TearDown() override
    {
        TAppSettings::ResetInstance();
        TShopifyConfig::Reset();
        qputenv("HOME", FSavedHome);
    }

    QString SettingsFile() const { return FDir.filePath(QStringLiteral("settings.dat")); }

    TestTempDir FHome;
    TestTempDir FDir;
    QByteArray FSavedHome;
    std::shared_ptr<TTestLogRecorder> FLog;
};

} // namespace

TEST_F(SettingsTest, RoundTripWritesTheExactFileAndReadsItBack)
{
    TAppSettings settings(SettingsFile());
    AddConnection(settings, NonAsciiName, QStringLiteral("my-store"), ApiKey, Token, true);
    AddConnection(settings, QStringLiteral("Second\t\"q\""));
    ASSERT_TRUE(settings.Activate(NonAsciiName));
    settings.SaveSattings();

    // The enciphered values are those of the openssl command line under the
    // default key and vector; an empty text is one enciphered block of zeros.
    const QByteArray expected
        = R"({"ActiveConfig":"L\u00E4den \u00DC","ConfigList":[)"
          R"({"ConfigName":"L\u00E4den \u00DC","StoreName":"my-store",)"
          R"("ApiKey":"Dnl6nZlYQvd7BLETp+dvwQ==",)"
          R"("ApiPass":"MciW1akaLdx7Z6CuHspK5BwmXEBZbeWWb01TFn1Im16CmDbcI9+Dxb7Qr7+Ke0lx",)"
          R"("ShowIDs":true},)"
          R"({"ConfigName":"Second\u0009\"q\"","StoreName":"",)"
          R"("ApiKey":"D/TMjVJQwGmZtkU83xMSsQ==","ApiPass":"D/TMjVJQwGmZtkU83xMSsQ==",)"
          R"("ShowIDs":false}]})";
    const QByteArray written = FDir.read(QStringLiteral("settings.dat"));
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.contains(Token.toLatin1()));
    EXPECT_FALSE(written.contains(ApiKey.toLatin1()));
    EXPECT_EQ(FileMode(SettingsFile()), 0600);

    TActivationRecorder activations;
    TAppSettings loaded(SettingsFile());
    loaded.LoadSettings();
    ASSERT_EQ(loaded.GetCount(), 2);
    const TConfigItem* first = loaded.GetItem(0);
    EXPECT_EQ(first->ConfigName(), NonAsciiName);
    EXPECT_EQ(first->StoreName(), QStringLiteral("my-store"));
    EXPECT_EQ(first->ApiKey(), ApiKey);
    EXPECT_EQ(first->ApiPass(), Token);
    EXPECT_TRUE(first->ShowIDs());
    const TConfigItem* second = loaded.GetItem(1);
    EXPECT_EQ(second->ConfigName(), QStringLiteral("Second\t\"q\""));
    EXPECT_EQ(second->ApiKey(), QString());
    EXPECT_EQ(second->ApiPass(), QString());
    EXPECT_FALSE(second->ShowIDs());
    EXPECT_EQ(loaded.GetActiveConfig(), first);
    EXPECT_EQ(activations.FItems, QList<const TConfigItem*>({first}));

    // Writing what was read gives the same bytes.
    loaded.SaveSattings();
    EXPECT_EQ(FDir.read(QStringLiteral("settings.dat")), expected);
}

TEST_F(SettingsTest, EncipheredTokenDeciphersWithTheOpensslCommandLine)
{
    TAppSettings settings(SettingsFile());
    AddConnection(settings, QStringLiteral("Shop"), QStringLiteral("shop"), ApiKey, Token);
    settings.SaveSattings();

    const QJsonObject item = QJsonDocument::fromJson(FDir.read(QStringLiteral("settings.dat")))
                                 .object()[QStringLiteral("ConfigList")]
                                 .toArray()
                                 .at(0)
                                 .toObject();
    const QByteArray cipher
        = QByteArray::fromBase64(item[QStringLiteral("ApiPass")].toString().toLatin1());
    ASSERT_EQ(cipher.size() % 16, 0);

    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-cbc"),
                   QStringLiteral("-nopad"), QStringLiteral("-K"),
                   QString::fromLatin1(HexBuffer(TShopifyConfig::DefaultCryptorKey)),
                   QStringLiteral("-iv"),
                   QString::fromLatin1(HexBuffer(TShopifyConfig::DefaultCryptorIV))});
    ASSERT_TRUE(openssl.waitForStarted(30000)) << "the openssl command line is missing";
    openssl.write(cipher);
    openssl.closeWriteChannel();
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    QByteArray plain = openssl.readAllStandardOutput();
    while (plain.endsWith('\0'))
        plain.chop(1);
    EXPECT_EQ(plain, Token.toLatin1());
}

TEST_F(SettingsTest, SavingReplacesTheFileAsAPrivateFileAndReportsFailures)
{
    FDir.write(QStringLiteral("settings.dat"), QByteArray(4096, 'x'));
    QFile(SettingsFile())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);

    TAppSettings settings(SettingsFile());
    settings.SaveSattings();
    EXPECT_EQ(FDir.read(QStringLiteral("settings.dat")),
              QByteArray(R"({"ActiveConfig":"","ConfigList":[]})"));
    EXPECT_EQ(FileMode(SettingsFile()), 0600);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("settings.dat")});

    // A file stands where the folder should be.
    FDir.write(QStringLiteral("blocked"), "file");
    TAppSettings blocked(FDir.filePath(QStringLiteral("blocked/settings.dat")));
    EXPECT_THROW(blocked.SaveSattings(), EInOutError);
}

TEST_F(SettingsTest, ActivateMatchesNamesIgnoringCaseWithoutTrimming)
{
    const QString missing = QStringLiteral("TAppSettings.Activate: ConfigName [%1] is missing!!!");
    const struct
    {
        const char* Case;
        QString Active; // before the call; empty for none
        bool DisableEvents;
        QString Name;
        bool Result;
        QString ActiveAfter; // empty for none
        bool Announced;
        QStringList Warnings;
    } cases[] = {
        {"letter case differs", {}, false, "main STORE", true, "Main Store", true, {}},
        {"non-ASCII letter case", {}, false, "\u00dcBER", true, "\u00fcber", true, {}},
        {"exact name again", "Outlet", false, "Outlet", true, "Outlet", true, {}},
        {"trailing blank",
         {},
         false,
         "Main Store ",
         false,
         {},
         false,
         {missing.arg("Main Store ")}},
        {"no match while another is active",
         "Outlet",
         false,
         "Elsewhere",
         false,
         {},
         false,
         {missing.arg("Elsewhere")}},
        {"events disabled", "Main Store", true, "OUTLET", true, "Outlet", false, {}},
        {"duplicate names: the first wins", {}, false, "outlet", true, "Outlet", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TAppSettings settings;
        AddConnection(settings, QStringLiteral("Main Store"));
        TConfigItem* outlet = AddConnection(settings, QStringLiteral("Outlet"));
        AddConnection(settings, QStringLiteral("\u00fcber"));
        AddConnection(settings, QStringLiteral("OUTLET"));
        if (!c.Active.isEmpty()) {
            ASSERT_TRUE(settings.Activate(c.Active));
        }
        ASSERT_EQ(settings.FindItem(QStringLiteral("outlet")), outlet);
        settings.SetDisableEvents(c.DisableEvents);
        FLog->Take();

        TActivationRecorder activations;
        EXPECT_EQ(settings.Activate(c.Name), c.Result);
        EXPECT_EQ(settings.GetActiveConfigName(), c.ActiveAfter);
        EXPECT_EQ(settings.GetActiveConfig() != nullptr, !c.ActiveAfter.isEmpty());
        if (c.Announced)
            EXPECT_EQ(activations.FItems, QList<const TConfigItem*>({settings.GetActiveConfig()}));
        else
            EXPECT_TRUE(activations.FItems.isEmpty());
        EXPECT_EQ(FLog->TakeLevel(Warning), c.Warnings);
    }
}

TEST_F(SettingsTest, ConnectionsAreRemovedCopiedAndListedInOrder)
{
    TAppSettings settings;
    TConfigItem* a = AddConnection(settings, "A", "store-a", "key-a", "pass-a", true);
    TConfigItem* b = AddConnection(settings, "B", "store-b");
    TConfigItem* c = AddConnection(settings, "C");
    EXPECT_EQ(ConfigNames(settings), QStringList({"A", "B", "C"}));
    EXPECT_EQ(settings.GetItem(-1), nullptr);
    EXPECT_EQ(settings.GetItem(3), nullptr);
    settings.GetConfigNames(nullptr);

    // Nothing active: the getters give empty texts.
    EXPECT_EQ(settings.GetActiveStoreName(), QString());
    EXPECT_EQ(settings.GetActiveApiPass(), QString());
    ASSERT_TRUE(settings.Activate("a"));
    EXPECT_EQ(settings.GetActiveStoreName(), "store-a");
    EXPECT_EQ(settings.GetActiveApiKey(), "key-a");
    EXPECT_EQ(settings.GetActiveApiPass(), "pass-a");
    EXPECT_EQ(ConfigCredentials(a), TShopifyCredentials::Create("store-a", "key-a", "pass-a"));
    EXPECT_EQ(ConfigCredentials(nullptr), TShopifyCredentials());

    // A copy with events disabled announces nothing; its connections are its own.
    TActivationRecorder activations;
    TAppSettings copy;
    copy.SetDisableEvents(true);
    copy.Assign(settings);
    EXPECT_TRUE(activations.FItems.isEmpty());
    EXPECT_TRUE(copy.DisableEvents());
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_NE(copy.GetItem(0), a);
    EXPECT_EQ(copy.GetActiveConfig(), copy.GetItem(0));
    EXPECT_EQ(copy.GetItem(0)->ApiPass(), "pass-a");
    EXPECT_TRUE(copy.GetItem(0)->ShowIDs());
    copy.GetItem(0)->SetConfigName("renamed");
    EXPECT_EQ(a->ConfigName(), "A");

    // Assigning back to settings whose events are on announces the copy's
    // active connection.
    settings.Assign(copy);
    EXPECT_EQ(activations.FItems, QList<const TConfigItem*>({settings.GetItem(0)}));
    EXPECT_EQ(settings.GetActiveConfigName(), "renamed");
    a = settings.GetItem(0);
    b = settings.GetItem(1);
    c = settings.GetItem(2);

    // Removing another connection keeps the active one; removing the active
    // one leaves none; a connection of other settings is not removed.
    EXPECT_TRUE(settings.RemoveItem(b));
    EXPECT_EQ(settings.GetActiveConfig(), a);
    EXPECT_FALSE(settings.RemoveItem(copy.GetItem(2)));
    EXPECT_TRUE(settings.RemoveItem(a));
    EXPECT_EQ(settings.GetActiveConfig(), nullptr);
    EXPECT_EQ(ConfigNames(settings), QStringList({"C"}));
    EXPECT_EQ(settings.GetItem(0), c);

    // From settings with no active connection, the copy has none either.
    copy.Assign(settings);
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetActiveConfig(), nullptr);

    settings.Clear();
    EXPECT_EQ(settings.GetCount(), 0);
    EXPECT_EQ(settings.GetActiveConfig(), nullptr);

    // A clone and Assign copy all five fields; another kind of source is ignored.
    const std::unique_ptr<TConfigItem> clone = copy.GetItem(0)->Clone();
    EXPECT_EQ(clone->ConfigName(), "C");
    TConfigItem target;
    target.SetConfigName("kept");
    target.Assign(TQzObject());
    EXPECT_EQ(target.ConfigName(), "kept");
}

TEST_F(SettingsTest, AssignKeepsTheActiveConnectionItselfWhenAnotherHasItsName)
{
    TAppSettings settings;
    AddConnection(settings, QStringLiteral("Shop"), QStringLiteral("first-store"));
    AddConnection(settings, QStringLiteral("Outlet"), QStringLiteral("second-store"));
    ASSERT_TRUE(settings.Activate(QStringLiteral("Shop")));
    // An edited copy whose active connection was renamed to the other one's
    // name in other letter case (as files written by earlier versions hold).
    TAppSettings copy;
    copy.SetDisableEvents(true);
    copy.Assign(settings);
    ASSERT_TRUE(copy.Activate(QStringLiteral("Outlet")));
    copy.GetActiveConfig()->SetConfigName(QStringLiteral("shop"));

    TActivationRecorder activations;
    settings.Assign(copy);
    ASSERT_EQ(settings.GetActiveConfig(), settings.GetItem(1));
    EXPECT_EQ(settings.GetActiveStoreName(), "second-store");
    EXPECT_EQ(activations.FItems, QList<const TConfigItem*>({settings.GetItem(1)}));
    copy.Assign(settings);
    EXPECT_EQ(copy.GetActiveConfig(), copy.GetItem(1));
}

TEST_F(SettingsTest, StoreNamesThatAreNoHostLabelAreRefused)
{
    const struct
    {
        QString Name;
        bool Accepted;
    } cases[] = {
        {"my-store", true}, {"Shop1", true},         {"7x", true},         {"", true},
        {"-shop", false},   {"shop.example", false}, {"../x", false},      {"shop name", false},
        {" shop", false},   {"shop/", false},        {"sh\u00f6p", false}, {"shop_1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        TConfigItem item;
        item.SetStoreName("before");
        if (c.Accepted) {
            item.SetStoreName(c.Name);
            EXPECT_EQ(item.StoreName(), c.Name);
        } else {
            try {
                item.SetStoreName(c.Name);
                ADD_FAILURE() << "accepted";
            } catch (const EArgumentException& e) {
                EXPECT_TRUE(e.Message().startsWith("Invalid store name \"" + c.Name + "\""))
                    << e.Message().toStdString();
            }
            EXPECT_EQ(item.StoreName(), "before");
        }
    }
}

TEST_F(SettingsTest, ReadingDecodesByByteOrderMarkAndActivatesNoBlankName)
{
    const QString json
        = QStringLiteral(R"({"ActiveConfig":"%1","ConfigList":[{"ConfigName":"%2",)"
                         R"("StoreName":"shop","ApiKey":"","ApiPass":"","ShowIDs":true}]})");
    const auto utf16 = [](const QString& AText) {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(AText));
    };
    const struct
    {
        const char* Case;
        QByteArray Bytes;
        QString Name;
        QString Active;
    } cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + json.arg("caf\u00e9", "caf\u00e9").toUtf8(),
         "caf\u00e9", "caf\u00e9"},
        {"UTF-16 with BOM", utf16(json.arg("\u0416", "\u0416")), "\u0416", "\u0416"},
        {"UTF-8 without BOM", json.arg("x", "\\u00e9").toUtf8(), "\u00e9", {}},
        {"blank active name", json.arg("   ", "Shop").toUtf8(), "Shop", {}},
        {"empty active name", json.arg("", "Shop").toUtf8(), "Shop", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        FDir.write(QStringLiteral("settings.dat"), c.Bytes);
        TAppSettings settings(SettingsFile());
        settings.LoadSettings();
        ASSERT_EQ(settings.GetCount(), 1);
        EXPECT_EQ(settings.GetItem(0)->ConfigName(), c.Name);
        EXPECT_EQ(settings.GetItem(0)->StoreName(), "shop");
        EXPECT_TRUE(settings.GetItem(0)->ShowIDs());
        EXPECT_EQ(settings.GetActiveConfigName(), c.Active);
        EXPECT_TRUE(FLog->TakeLevel(Error).isEmpty());
    }

    // Loading replaces what was there; a missing file leaves nothing.
    TAppSettings settings(FDir.filePath(QStringLiteral("absent.dat")));
    AddConnection(settings, "stale");
    settings.LoadSettings();
    EXPECT_EQ(settings.GetCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("absent.dat"))));
}

TEST_F(SettingsTest, UnusableFileLoadsAsEmptyAndIsKeptAside)
{
    const struct
    {
        const char* Case;
        QByteArray Bytes;
        QString Reason;
    } cases[] = {
        {"not JSON", "{\"ActiveConfig\":\"A\",\"ConfigList\":[", "Invalid JSON"},
        {"not an object", "[]", "object"},
        {"list is no array", R"({"ActiveConfig":"","ConfigList":{}})", "\"ConfigList\""},
        {"element is no object", R"({"ActiveConfig":"","ConfigList":[{"ConfigName":"A"},1]})",
         "connection 1"},
        {"field of the wrong type", R"({"ConfigList":[{"ConfigName":["A"]}]})", "ConfigName"},
        {"active name is no text", R"({"ActiveConfig":1,"ConfigList":[]})", "\"ActiveConfig\""},
        {"invalid UTF-8", "{\"ConfigList\":[{\"ConfigName\":\"\xC3\x28\"}]}", "encoded"},
        {"larger than any settings file",
         R"({"ActiveConfig":"","Padding":")" + QByteArray(2 * 1024 * 1024, 'x')
             + R"(","ConfigList":[{"ConfigName":"A","StoreName":"a"}]})",
         "larger than 1024 KB"},
    };
    int corrupt = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        FDir.write(QStringLiteral("settings.dat"), c.Bytes);
        TActivationRecorder activations;
        TAppSettings settings(SettingsFile());
        settings.LoadSettings();
        EXPECT_EQ(settings.GetCount(), 0);
        EXPECT_EQ(settings.GetActiveConfig(), nullptr);
        EXPECT_TRUE(activations.FItems.isEmpty());

        // The file is kept whole under a new name, a later one never replacing it.
        const QString aside = corrupt == 0 ? QStringLiteral("settings.dat.corrupt")
                                           : QStringLiteral("settings.dat.corrupt.%1").arg(corrupt);
        ++corrupt;
        EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
        EXPECT_EQ(FDir.read(aside), c.Bytes);
        const QStringList errors = FLog->TakeLevel(Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(SettingsFile())) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(c.Reason)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(FDir.filePath(aside))) << errors[0].toStdString();

        // Saving afterwards writes a new file beside the one kept.
        AddConnection(settings, "New");
        settings.SaveSattings();
        EXPECT_EQ(FDir.read(aside), c.Bytes);
        QFile::remove(SettingsFile());
    }
}

namespace {

// Opens the writing end of a FIFO whenever a reader waits on it, so that a
// reader that opens the FIFO is never blocked for good: it reads an empty file.
class TFifoUnblocker
{
public:
    explicit TFifoUnblocker(const QString& AFileName)
        : FThread([this, name = QFile::encodeName(AFileName)] {
            while (!FStop.load()) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~TFifoUnblocker()
    {
        FStop.store(true);
        FThread.join();
    }
    TFifoUnblocker(const TFifoUnblocker&) = delete;
    TFifoUnblocker& operator=(const TFifoUnblocker&) = delete;

private:
    std::atomic<bool> FStop {false};
    std::thread FThread;
};

} // namespace

TEST_F(SettingsTest, AFileThatCannotBeReadIsLeftWhereItIsAndReported)
{
    std::unique_ptr<TFifoUnblocker> unblocker;
    const QByteArray saved
        = R"({"ActiveConfig":"Shop","ConfigList":[{"ConfigName":"Shop","StoreName":"shop",)"
          R"("ApiKey":"","ApiPass":"","ShowIDs":false}]})";
    const struct
    {
        const char* Case;
        std::function<void()> Make;
        std::function<void()> Undo;
        bool Applies;
    } cases[] = {
        {"a folder in its place", [this] { QDir(FDir.path()).mkdir("settings.dat"); },
         [this] { QDir(FDir.path()).rmdir("settings.dat"); }, true},
        {"no permission to read",
         [&] {
             FDir.write(QStringLiteral("settings.dat"), saved);
             QFile(SettingsFile()).setPermissions(QFileDevice::WriteOwner);
         },
         [this] { QFile::remove(SettingsFile()); },
         // The superuser reads any file.
         ::geteuid() != 0},
        // No regular file: reading would block start-up for good, or never end.
        {"a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(SettingsFile()).constData(), 0600), 0);
             unblocker = std::make_unique<TFifoUnblocker>(SettingsFile());
         },
         [&] {
             unblocker.reset();
             QFile::remove(SettingsFile());
         },
         true},
        {"a link to a device",
         [this] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), SettingsFile())); },
         [this] { QFile::remove(SettingsFile()); }, true},
    };
    for (const auto& c : cases) {
        if (!c.Applies)
            continue;
        SCOPED_TRACE(c.Case);
        c.Make();
        const QStringList before = QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden);
        TAppSettings settings(SettingsFile());
        AddConnection(settings, "Stale");
        try {
            settings.LoadSettings();
            FAIL() << "an unreadable file loaded";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(SettingsFile())) << e.Message().toStdString();
            EXPECT_EQ(settings.LoadError(), e.Message());
        }
        EXPECT_EQ(settings.GetCount(), 0);
        EXPECT_EQ(FLog->TakeLevel(Error).size(), 1);

        // Nothing is renamed, and a save does not replace what could not be read.
        AddConnection(settings, "New");
        EXPECT_THROW(settings.SaveSattings(), EInOutError);
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);

        // The application's settings start empty with the error to show.
        TAppSettings::ResetInstance(FDir.path());
        EXPECT_EQ(AppSettings()->GetCount(), 0);
        EXPECT_EQ(AppSettings()->LoadError(), settings.LoadError());
        TAppSettings::ResetInstance();
        FLog->Take();
        c.Undo();
    }
}

TEST_F(SettingsTest, AFailedSaveLeavesThePreviousFileIntact)
{
    TAppSettings settings(SettingsFile());
    AddConnection(settings, "Shop", QStringLiteral("shop"), ApiKey, Token);
    settings.SaveSattings();
    const QByteArray previous = FDir.read(QStringLiteral("settings.dat"));

    // Files may grow no larger than the previous one: the next save fails
    // while writing, as on a full disk (the superuser is held to it too).
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit restored = limit;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(previous.size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    AddConnection(settings, "Second shop", QStringLiteral("second"), ApiKey, Token);
    bool failed = false;
    try {
        settings.SaveSattings();
    } catch (const EInOutError&) {
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &restored);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(FDir.read(QStringLiteral("settings.dat")), previous);
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("settings.dat")})
        << "no temporary file is left beside it";
    TAppSettings loaded(SettingsFile());
    loaded.LoadSettings();
    EXPECT_EQ(ConfigNames(loaded), QStringList {QStringLiteral("Shop")});
}

TEST_F(SettingsTest, AConnectionWithAnUnusableStoreNameIsLeftOutAndTheFileKept)
{
    const QByteArray bytes = R"({"ActiveConfig":"Good","ConfigList":[)"
                             R"({"ConfigName":"Bad","StoreName":"../up"},)"
                             R"({"ConfigName":"Good","StoreName":"good-store"}]})";
    FDir.write(QStringLiteral("settings.dat"), bytes);
    TAppSettings settings(SettingsFile());
    settings.LoadSettings();

    ASSERT_EQ(settings.GetCount(), 1);
    EXPECT_EQ(settings.GetItem(0)->ConfigName(), "Good");
    EXPECT_EQ(settings.GetActiveStoreName(), "good-store");
    EXPECT_EQ(FDir.read(QStringLiteral("settings.dat")), bytes);
    EXPECT_EQ(FDir.read(QStringLiteral("settings.dat.corrupt")), bytes);
    const QStringList errors = FLog->TakeLevel(Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(R"("Bad" (Invalid store name "../up")"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(FDir.filePath(QStringLiteral("settings.dat.corrupt"))))
        << errors[0].toStdString();

    // The next start reads the same file and keeps no second copy.
    TAppSettings again(SettingsFile());
    again.LoadSettings();
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("settings.dat.corrupt.1"))));
    EXPECT_EQ(FLog->TakeLevel(Error).size(), 1);
}

TEST_F(SettingsTest, ApplicationSettingsLoadOnceFromTheirFolderWithItsConfiguration)
{
    const QString key = QStringLiteral("AnotherKey-1234");
    const QString vector = QStringLiteral("0123456789abcdef");
    FDir.write(QStringLiteral("config.json"),
               R"({"StoreDomain":"localhost:8081","CipherKey":"AnotherKey-1234",)"
               R"("CipherIV":"0123456789abcdef","RequestTimeout":30,"ConnectionTestTimeout":2.5,)"
               R"("MaxAnswerSize":32,"MaxImageSize":0.5})");
    FDir.write(QStringLiteral("settings.dat"),
               QStringLiteral(R"({"ActiveConfig":"Shop","ConfigList":[{"ConfigName":"Shop",)"
                              R"("StoreName":"shop","ApiKey":"%1","ApiPass":"%2",)"
                              R"("ShowIDs":false}]})")
                   .arg(TCrypt::Encrypt(ApiKey, key, vector), TCrypt::Encrypt(Token, key, vector))
                   .toLatin1());

    TActivationRecorder activations;
    TAppSettings::ResetInstance(FDir.path());
    const std::shared_ptr<TAppSettings> settings = AppSettings();
    EXPECT_EQ(TShopifyConfig::StoreDomain(), "localhost:8081");
    EXPECT_EQ(TShopifyConfig::CryptorKey(), key);
    EXPECT_EQ(TShopifyConfig::CryptorIV(), vector);
    EXPECT_EQ(TShopifyConfig::RequestTimeoutMs(), 30000);
    EXPECT_EQ(TShopifyConfig::ConnectionTestTimeoutMs(), 2500);
    EXPECT_EQ(TShopifyConfig::MaxAnswerSize(), 32 * 1024 * 1024);
    EXPECT_EQ(TShopifyConfig::MaxImageSize(), 512 * 1024);
    EXPECT_EQ(settings->GetActiveApiKey(), ApiKey);
    EXPECT_EQ(settings->GetActiveApiPass(), Token);
    EXPECT_EQ(activations.FItems, QList<const TConfigItem*>({settings->GetActiveConfig()}));
    // No secret reaches the log.
    for (const auto& [level, message] : FLog->Take()) {
        EXPECT_FALSE(message.contains(key));
        EXPECT_FALSE(message.contains(Token));
    }

    // Later calls give the same settings without reading again.
    FDir.write(QStringLiteral("settings.dat"), "{}");
    EXPECT_EQ(TAppSettings::Instance(), settings);
    EXPECT_EQ(activations.FItems.size(), 1);
    EXPECT_EQ(settings->GetCount(), 1);

    // A reset reads anew; unusable configuration values are ignored and named.
    TShopifyConfig::Reset();
    FDir.write(QStringLiteral("config.json"),
               R"({"StoreDomain":"evil.example/steal?","CipherKey":7,"CipherIV":"",)"
               R"("RequestTimeout":0,"ConnectionTestTimeout":"15","MaxAnswerSize":-1})");
    TAppSettings::ResetInstance(FDir.path());
    EXPECT_EQ(AppSettings()->GetCount(), 0);
    EXPECT_NE(AppSettings(), settings);
    EXPECT_EQ(TShopifyConfig::StoreDomain(), TShopifyConfig::DefaultStoreDomain);
    EXPECT_EQ(TShopifyConfig::CryptorKey(), TShopifyConfig::DefaultCryptorKey);
    EXPECT_EQ(TShopifyConfig::CryptorIV(), TShopifyConfig::DefaultCryptorIV);
    EXPECT_EQ(TShopifyConfig::RequestTimeoutMs(), TShopifyConfig::DefaultRequestTimeoutMs);
    EXPECT_EQ(TShopifyConfig::ConnectionTestTimeoutMs(),
              TShopifyConfig::DefaultConnectionTestTimeoutMs);
    EXPECT_EQ(TShopifyConfig::MaxAnswerSize(), TShopifyConfig::DefaultMaxAnswerSize);
    const QStringList warnings = FLog->TakeLevel(Warning);
    ASSERT_EQ(warnings.size(), 6);
    EXPECT_TRUE(warnings[0].contains("\"StoreDomain\""));
    EXPECT_TRUE(warnings[1].contains("\"CipherKey\""));
    EXPECT_TRUE(warnings[2].contains("\"CipherIV\""));
    EXPECT_TRUE(warnings[3].contains("\"RequestTimeout\""));
    EXPECT_TRUE(warnings[4].contains("\"ConnectionTestTimeout\""));
    EXPECT_TRUE(warnings[5].contains("\"MaxAnswerSize\""));

    // Without a folder of its own, the settings are those of the application folder.
    TAppSettings::ResetInstance();
    EXPECT_EQ(AppSettings()->GetCount(), 0);
    ASSERT_FALSE(TShopifyPath::HasLocalAppData());
    AppSettings()->SaveSattings();
    EXPECT_TRUE(QFileInfo::exists(TestAppFolder(FHome.path()) + "/settings.dat"));
}

TEST_F(SettingsTest, AConfigurationFileThatIsNoSmallRegularFileIsIgnored)
{
    const QString config = FDir.filePath(QStringLiteral("config.json"));
    std::unique_ptr<TFifoUnblocker> unblocker;
    const struct
    {
        const char* Case;
        std::function<void()> Make;
        QString Reason;
    } cases[] = {
        {"a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);
             unblocker = std::make_unique<TFifoUnblocker>(config);
         },
         "it is not a regular file"},
        {"a link to a device",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), config)); },
         "it is not a regular file"},
        {"larger than any configuration file",
         [this] {
             FDir.write(QStringLiteral("config.json"),
                        R"({"StoreDomain":"localhost:8081","Padding":")"
                            + QByteArray(2 * 1024 * 1024, 'x') + R"("})");
         },
         "it is larger than 1024 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        c.Make();
        FLog->Take();
        TAppConfigFile::Load(config);
        unblocker.reset();
        EXPECT_EQ(TShopifyConfig::StoreDomain(), TShopifyConfig::DefaultStoreDomain);
        EXPECT_EQ(
            FLog->TakeLevel(Warning),
            QStringList {
                QStringLiteral("Configuration file %1 is ignored: %2").arg(config, c.Reason)});
        QFile::remove(config);
    }
}

TEST_F(SettingsTest, ConfigurationSetsTheStatisticsPropertyAndAddress)
{
    EXPECT_EQ(TShopifyConfig::TrackingId(), "");
    const QString config = FDir.write(QStringLiteral("config.json"),
                                      R"({"TrackingId":"UA-12345678-01",)"
                                      R"("StatisticsURL":"http://127.0.0.1:8125/collect"})");
    TAppConfigFile::Load(config);
    EXPECT_EQ(TShopifyConfig::TrackingId(), "UA-12345678-01");
    EXPECT_EQ(TGoogleAnalyticsConfig::CollectURL(), "http://127.0.0.1:8125/collect");

    // Hits carry the client id: plain http goes to a loopback host only.
    TShopifyConfig::Reset();
    TGoogleAnalyticsConfig::Reset();
    FLog->Take();
    FDir.write(QStringLiteral("config.json"),
               R"({"TrackingId":12,"StatisticsURL":"http://stats.example/collect"})");
    TAppConfigFile::Load(config);
    EXPECT_EQ(TShopifyConfig::TrackingId(), "");
    EXPECT_EQ(TGoogleAnalyticsConfig::CollectURL(), TGoogleAnalyticsConfig::DefaultCollectURL);
    const QStringList warnings = FLog->TakeLevel(Warning);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("\"TrackingId\""));
    EXPECT_TRUE(warnings[1].contains("\"StatisticsURL\""));
    TGoogleAnalyticsConfig::Reset();
}

TEST_F(SettingsTest, ProductAddressesComeFromTheConfigurationFileWhenUsable)
{
    FDir.write(QStringLiteral("config.json"),
               R"({"SiteUrl":"http://127.0.0.1:8089","UpdateUrl":"http://127.0.0.1:8090/u?)"
               R"(product_code=","TrackingId":"UA-12345678-01"})");
    TAppSettings::ResetInstance(FDir.path());
    AppSettings();
    EXPECT_EQ(TShopifyConfig::SiteUrl(), "http://127.0.0.1:8089");
    EXPECT_EQ(TShopifyConfig::UpdateUrl(), "http://127.0.0.1:8090/u?product_code=");
    EXPECT_EQ(TShopifyConfig::TrackingId(), "UA-12345678-01");

    TShopifyConfig::Reset();
    FDir.write(QStringLiteral("config.json"),
               R"({"SiteUrl":"http://www.velmora.com","UpdateUrl":"https://www.velmora.com/u",)"
               R"("TrackingId":"12345678"})");
    FLog->Take();
    TAppSettings::ResetInstance(FDir.path());
    AppSettings();
    EXPECT_EQ(TShopifyConfig::SiteUrl(), TShopifyConfig::DefaultSiteUrl);
    EXPECT_EQ(TShopifyConfig::UpdateUrl(), TShopifyConfig::DefaultUpdateUrl);
    EXPECT_EQ(TShopifyConfig::TrackingId(), TShopifyConfig::DefaultTrackingId);
    EXPECT_EQ(FLog->TakeLevel(Warning).size(), 3);
}
