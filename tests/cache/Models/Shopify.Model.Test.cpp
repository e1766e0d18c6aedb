#include "Qz.FMX.Platform.h"
#include "Qz.Services.h"
#include "Qz.SysUtils.Interfaces.h"
#include "Shopify.Data.App.h"
#include "Shopify.Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

// What happened to the tracked models, "<label> refreshed" or "<label> freed",
// and how many of them are alive.
QStringList GEvents;
int GAlive = 0;

class TTrackedModel : public TModelBase
{
public:
    explicit TTrackedModel(const QString& ALabel)
        : FLabel(ALabel)
    {
        ++GAlive;
    }
    ~TTrackedModel() override
    {
        --GAlive;
        GEvents.append(FLabel + " freed");
    }

    QString Label() const { return FLabel; }
    TModelState State() const { return FState; }

protected:
    void DoRefresh(const TModelArgs& AArgs) override
    {
        GEvents.append(FLabel + (AArgs.isEmpty() ? " refreshed" : " refreshed with arguments"));
    }
    void DoClear() override { GEvents.append(FLabel + " cleared"); }

private:
    QString FLabel;
};

class TModelA : public TTrackedModel
{
public:
    explicit TModelA(const QString& ALabel = QStringLiteral("A"))
        : TTrackedModel(ALabel)
    {
    }
};

class TModelB : public TTrackedModel
{
public:
    TModelB()
        : TTrackedModel(QStringLiteral("B"))
    {
    }
};

// Built in two steps, as view models are.
class TModelC : public TTrackedModel
{
public:
    TModelC()
        : TTrackedModel(QStringLiteral("C"))
    {
    }
    void AfterConstruction() { GEvents.append(Label() + " completed"); }
};

} // namespace

// A class of another part of the program that happens to share TModelA's name.
namespace Other {
class TModelA : public TTrackedModel
{
public:
    TModelA()
        : TTrackedModel(QStringLiteral("other A"))
    {
    }
};
} // namespace Other

namespace {

template <class T> QString LabelOf(T* AModel)
{
    return AModel ? AModel->Label() : QStringLiteral("nothing");
}

QStringList Registered(const TModelFactory& AFactory)
{
    QStringList names;
    for (const char* name : {"TModelA", "TModelB"}) {
        if (AFactory.Contains(name))
            names.append(name);
    }
    return names;
}

QStringList Sorted(QStringList AList)
{
    AList.sort();
    return AList;
}

} // namespace

TEST(ModelFactoryTest, Cases)
{
    // Each row runs its steps on a new factory, which it then frees. Events
    // are compared in name order, since the factory promises no order.
    const struct
    {
        const char* Name;
        std::function<void(TModelFactory&)> Steps;
        QStringList Registered;
        QStringList Events;
    } cases[] = {
        {"GetModel creates once and then finds the same model",
         [](TModelFactory& AF) {
             TModelA* first = AF.GetModel<TModelA>(true);
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(AF.GetModel<TModelA>(true), first);
             EXPECT_EQ(AF.GetModel<TModelA>(false), first);
             EXPECT_TRUE(AF.Contains<TModelA>());
         },
         {"TModelA"},
         {"A freed"}},
        {"GetModel completes a model built in two steps once",
         [](TModelFactory& AF) {
             TModelC* first = AF.GetModel<TModelC>(true);
             EXPECT_EQ(AF.GetModel<TModelC>(true), first);
         },
         {},
         {"C completed", "C freed"}},
        {"GetModel without create on an empty factory registers nothing",
         [](TModelFactory& AF) { EXPECT_EQ(AF.GetModel<TModelA>(false), nullptr); },
         {},
         {}},
        {"Add registers under the model's class name",
         [](TModelFactory& AF) {
             EXPECT_EQ(AF.Add(std::make_unique<TModelB>()), nullptr);
             EXPECT_EQ(LabelOf(AF.GetModel<TModelB>(false)), "B");
         },
         {"TModelB"},
         {"B freed"}},
        {"Add of a second instance hands it back and keeps the first",
         [](TModelFactory& AF) {
             AF.GetModel<TModelA>(true);
             auto second = std::make_unique<TModelA>("A2");
             TModelA* raw = second.get();
             const std::unique_ptr<TModelAbstract> refused = AF.Add(std::move(second));
             EXPECT_EQ(refused.get(), raw);
             EXPECT_EQ(LabelOf(AF.GetModel<TModelA>(false)), "A");
         },
         {"TModelA"},
         {"A freed", "A2 freed"}},
        {"Add of nothing", [](TModelFactory& AF) { EXPECT_EQ(AF.Add(nullptr), nullptr); }, {}, {}},
        {"a namesake of another class is neither handed out nor replaced",
         [](TModelFactory& AF) {
             EXPECT_EQ(AF.Add(std::make_unique<Other::TModelA>()), nullptr);
             EXPECT_TRUE(AF.Contains<TModelA>());
             EXPECT_EQ(AF.GetModel<TModelA>(true), nullptr);
             EXPECT_EQ(LabelOf(AF.GetModel<Other::TModelA>(false)), "other A");
         },
         {"TModelA"},
         {"other A freed"}},
        {"Remove frees the registered model",
         [](TModelFactory& AF) {
             AF.Remove(AF.GetModel<TModelA>(true));
             AF.GetModel<TModelB>(true);
             EXPECT_EQ(AF.GetModel<TModelA>(false), nullptr);
         },
         {"TModelB"},
         {"A freed", "B freed"}},
        {"Remove with another instance of the class frees the registered one",
         [](TModelFactory& AF) {
             AF.GetModel<TModelA>(true);
             const TModelA callers("A2");
             AF.Remove(&callers);
             EXPECT_EQ(GEvents, QStringList {"A freed"});
         },
         {},
         {"A freed", "A2 freed"}},
        {"Remove of a class that is not registered changes nothing",
         [](TModelFactory& AF) {
             AF.GetModel<TModelA>(true);
             const TModelB callers;
             AF.Remove(&callers);
             AF.Remove(nullptr);
         },
         {"TModelA"},
         {"A freed", "B freed"}},
        {"Clear frees every model",
         [](TModelFactory& AF) {
             AF.GetModel<TModelA>(true);
             AF.GetModel<TModelB>(true);
             AF.Clear();
             EXPECT_EQ(GAlive, 0);
         },
         {},
         {"A freed", "B freed"}},
        {"RefreshAll on an empty factory does nothing",
         [](TModelFactory& AF) { AF.RefreshAll(); },
         {},
         {}},
        {"RefreshAll refreshes every model once without arguments",
         [](TModelFactory& AF) {
             AF.GetModel<TModelA>(true);
             AF.GetModel<TModelB>(true);
             AF.RefreshAll();
         },
         {"TModelA", "TModelB"},
         {"A freed", "A refreshed", "B freed", "B refreshed"}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GEvents.clear();
        QStringList registered;
        {
            TModelFactory factory;
            c.Steps(factory);
            registered = Registered(factory);
        }
        EXPECT_EQ(registered, c.Registered);
        EXPECT_EQ(Sorted(GEvents), Sorted(c.Events));
        EXPECT_EQ(GAlive, 0) << "the factory frees its models with itself";
        GAlive = 0;
    }
}

namespace {

// Its refresh removes the other of the pair when that one is registered.
class TModelX : public TTrackedModel
{
public:
    TModelX()
        : TTrackedModel(QStringLiteral("pair"))
    {
    }

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
};

class TModelY : public TModelX
{
};

void TModelX::DoRefresh(const TModelArgs& AArgs)
{
    TTrackedModel::DoRefresh(AArgs);
    TModelFactory& factory = ModelFactory();
    if (TModelAbstract* other = dynamic_cast<TModelY*>(this) ? factory.GetModel<TModelX>(false)
                                                             : factory.GetModel<TModelY>(false))
        factory.Remove(other);
    factory.GetModel<TModelA>(true);
}

// Frees the process-wide factory whatever the test left in it.
class ModelFactoryGlobalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FreeModelFactory();
        GEvents.clear();
        GAlive = 0;
    }
    void TearDown() override { FreeModelFactory(); }
};

} // namespace

TEST_F(ModelFactoryGlobalTest, RefreshAllSkipsModelsThatAnEarlierRefreshRemoved)
{
    ModelFactory().GetModel<TModelX>(true);
    ModelFactory().GetModel<TModelY>(true);
    ModelFactory().RefreshAll();
    // Whichever ran first removed the other before its turn; the model it
    // registered meanwhile is refreshed by the next RefreshAll.
    EXPECT_EQ(Sorted(GEvents), (QStringList {"pair freed", "pair refreshed"}));
    EXPECT_NE(ModelFactory().Contains<TModelX>(), ModelFactory().Contains<TModelY>());
    EXPECT_TRUE(ModelFactory().Contains<TModelA>());
    EXPECT_EQ(GAlive, 2);
}

TEST_F(ModelFactoryGlobalTest, OneFactoryUntilFreedThenAFreshOne)
{
    TModelFactory* factory = &ModelFactory();
    EXPECT_EQ(&ModelFactory(), factory);
    factory->GetModel<TModelA>(true);
    FreeModelFactory();
    EXPECT_EQ(GEvents, QStringList {"A freed"});
    EXPECT_FALSE(ModelFactory().Contains<TModelA>());
    FreeModelFactory();
    FreeModelFactory();
}

TEST(ModelBaseTest, ClassNameIsTheMostDerivedWithoutNamespaces)
{
    const Other::TModelA other;
    const TModelB b;
    const TModelAbstract& base = b;
    EXPECT_EQ(other.ClassName(), "TModelA");
    EXPECT_EQ(base.ClassName(), "TModelB");
    EXPECT_EQ(TModelAbstract::ClassNameOf<Other::TModelA>(), "TModelA");
    GEvents.clear();
}

TEST(ModelBaseTest, StartsEmptyAndClearReachesDoClear)
{
    TModelA model;
    EXPECT_TRUE(TModelStateHelper::IsEmpty(model.State()));
    GEvents.clear();
    model.Clear();
    EXPECT_EQ(GEvents, QStringList {"A cleared"});
}

namespace {

class TFakeShopifyConnection : public IShopifyConnection
{
public:
    QString GetBaseURL() const override { return {}; }
    TNetHeaders GetHeaders() const override { return {}; }
    TShopifyCredentials GetCredentials() const override { return {}; }
    void SetCredentials(const TShopifyCredentials&) override { }
    std::shared_ptr<IShopifyConnection> Pinned() const override
    {
        return std::make_shared<TFakeShopifyConnection>();
    }
    bool IsTokenRefused() const override { return false; }
    bool PostQuery(const QString&, const QString&, TApiObject&, const QString&, QString*) override
    {
        return false;
    }
    bool TestConnection() override { return false; }
    bool TestConnection(QString&, TApiObject*) override { return false; }
};

class TLogRecorder : public ILoggingService
{
public:
    void Log(const QString& AMessage, TLogLevel ALevel) override
    {
        std::lock_guard lock(FLock);
        FEntries.append(QString::number(ALevel) + ' ' + AMessage);
    }

    QStringList Take()
    {
        std::lock_guard lock(FLock);
        return std::exchange(FEntries, {});
    }

private:
    std::mutex FLock;
    QStringList FEntries;
};

// Runs in a process of its own: the log facade keeps the first logging
// service it finds, so a recorder only hears everything when it is the first.
// Returns the number of failed checks.
int CheckServiceLookUpsInFreshProcess()
{
    const auto recorder = std::make_shared<TLogRecorder>();
    TQzServices::Add(ILoggingService::IID(), recorder);
    int failures = 0;
    const auto check = [&](bool AOk, const char* AWhat) {
        if (!AOk) {
            ++failures;
            std::fprintf(stderr, "failed: %s\n", AWhat);
        }
    };

    const TModelA model;
    check(model.GetApiConnection() == nullptr, "no API connection before registration");
    check(model.GetDataConnection() == nullptr, "no data connection before registration");
    const QStringList warnings = recorder->Take();
    check(
        warnings
            == QStringList {"3 TModelBase.GetApiConnection: Service IShopifyConnection not "
                            "found!!!",
                            "3 TModelBase.GetDataConnection: Service IDataConnection not found!!!"},
        "a warning for each missing service");
    for (const QString& line : warnings)
        std::fprintf(stderr, "logged: %s\n", qPrintable(line));

    const auto apiConnection = std::make_shared<TFakeShopifyConnection>();
    const auto dataConnection = std::make_shared<TDataApp>([] { return QString(); });
    TPlatformServicesHelper::HAddPlatformService<IShopifyConnection>(IShopifyConnection::IID(),
                                                                     apiConnection);
    TPlatformServicesHelper::HAddPlatformService<IDataConnection>(IDataConnection::IID(),
                                                                  dataConnection);
    recorder->Take();
    check(model.GetApiConnection() == apiConnection, "the registered API connection");
    check(model.GetDataConnection() == dataConnection, "the registered data connection");
    check(recorder->Take().isEmpty(), "no warning once registered");
    return failures;
}

} // namespace

TEST(ModelBaseTest, ServiceLookUpsWarnWhileTheServiceIsMissing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CheckServiceLookUpsInFreshProcess()), testing::ExitedWithCode(0), "");
}
