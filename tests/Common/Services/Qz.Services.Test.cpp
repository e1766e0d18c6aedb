/*
 * Tests the TQzServices registry and TPlatformServicesHelper through a table of cases. Each case
 * returns its outcomes joined with " | ", including the exception class and message for each
 * raised error, and the result is compared with one expected string. Live cases run in the test
 * process. After each one, both identities are removed from the process-wide platform registry.
 * Finalized cases run only in a child process, after both registries have been finalized, because
 * finalization stays in effect for the rest of the process.
 */
#include "Qz.FMX.Platform.h"
#include "Qz.Services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Interfaces and services of the registry tests. Outside an anonymous
// namespace, so that error texts show the class names as the application would.

class IRegistryA : public virtual IInterface
{
    // The expected error texts are built from GuidAText, which repeats this identity string.
    QZ_INTERFACE(IRegistryA, "{0B7A3F52-64C1-4E0D-9A8B-5D2F1E3C4A01}")

public:
    virtual QString NameA() const = 0;
};

class IRegistryB : public virtual IInterface
{
    QZ_INTERFACE(IRegistryB, "{0B7A3F52-64C1-4E0D-9A8B-5D2F1E3C4A02}")

public:
    virtual QString NameB() const = 0;
};

class TRegistryA : public IRegistryA
{
public:
    explicit TRegistryA(const QString& AName)
        : FName(AName)
    {
    }
    QString NameA() const override { return FName; }

private:
    QString FName;
};

// One object that implements both interfaces. It is used to register a single object under two
// identities, and as a service of the wrong class.
class TRegistryAB : public IRegistryA, public IRegistryB
{
public:
    QString NameA() const override { return QStringLiteral("ab as A"); }
    QString NameB() const override { return QStringLiteral("ab as B"); }
};

namespace {

const QUuid& GuidA()
{
    return IRegistryA::IID();
}

const QUuid& GuidB()
{
    return IRegistryB::IID();
}

std::shared_ptr<TRegistryA> ServiceA(const QString& AName)
{
    return std::make_shared<TRegistryA>(AName);
}

// "<exception class>: <message>", or "no error".
QString Raised(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("no error");
}

// A null pointer prints as "none", so a lookup that clears its out-pointer shows up in the
// outcome.
QString Found(const std::shared_ptr<IRegistryA>& AService)
{
    return AService ? AService->NameA() : QStringLiteral("none");
}

QString Found(const std::shared_ptr<IRegistryB>& AService)
{
    return AService ? AService->NameB() : QStringLiteral("none");
}

QString InRegistry(const TQzServices& ARegistry)
{
    // The result of SupportsService is ignored; only the pointer it leaves behind is reported.
    std::shared_ptr<IRegistryA> service;
    ARegistry.SupportsService(GuidA(), service);
    return Found(service);
}

QString OnPlatform()
{
    std::shared_ptr<IRegistryA> service;
    TPlatformServicesHelper::HSupportsPlatformService(GuidA(), service);
    return Found(service);
}

// The outcomes of one case, in the order they happened.
QString Join(const QStringList& AParts)
{
    return AParts.join(QStringLiteral(" | "));
}

QString YesNo(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

// The phase decides which test runs the case: Live cases run in the test process, Finalized cases
// only after both registries are finalized.
enum class TPhase
{
    Live,
    Finalized
};

struct TRegistryCase
{
    const char* Name;
    TPhase Phase;
    std::function<QString()> Run;
    QString Expected;
};

// These must stay identical to the strings in QZ_INTERFACE, or every expected error text will
// differ.
const QString GuidAText = QStringLiteral("{0B7A3F52-64C1-4E0D-9A8B-5D2F1E3C4A01}");
const QString GuidBText = QStringLiteral("{0B7A3F52-64C1-4E0D-9A8B-5D2F1E3C4A02}");

const std::vector<TRegistryCase>& RegistryCases()
{
    using H = TPlatformServicesHelper;
    // The table is built once and shared by both tests.
    static const std::vector<TRegistryCase> cases = {
        {"duplicate identity raises and keeps the first", TPhase::Live,
         [] {
             TQzServices r;
             r.AddService(GuidA(), ServiceA("first"));
             return Join(
                 {Raised([&] { r.AddService(GuidA(), ServiceA("second")); }), InRegistry(r)});
         },
         "EListError: Service " + GuidAText + " already registered | first"},
        {"duplicate is checked before a nil service", TPhase::Live,
         [] {
             TQzServices r;
             r.AddService(GuidA(), ServiceA("first"));
             // A duplicate identity wins over a nil service: the error is EListError, not the
             // nil-argument error.
             return Raised([&] { r.AddService(GuidA(), std::shared_ptr<IRegistryA>()); });
         },
         "EListError: Service " + GuidAText + " already registered"},
        {"nil service", TPhase::Live,
         [] {
             TQzServices r;
             return Join({Raised([&] { r.AddService(GuidA(), std::shared_ptr<IRegistryA>()); }),
                          YesNo(r.SupportsService(GuidA()))});
         },
         "EArgumentNilException: Argument must not be nil | false"},
        {"class without the interface", TPhase::Live,
         [] {
             TQzServices r;
             // Registering TRegistryA under IRegistryB's identity is refused with an error that
             // names the class, and nothing is stored.
             return Join({Raised([&] { r.AddService(GuidB(), ServiceA("a")); }),
                          YesNo(r.SupportsService(GuidB()))});
         },
         "EArgumentException: Class TRegistryA does not support interface " + GuidBText
             + " | false"},
        {"one object under two identities answers with each interface", TPhase::Live,
         [] {
             TQzServices r;
             const auto ab = std::make_shared<TRegistryAB>();
             // The explicit template arguments store the same object once as each interface, and
             // each lookup returns that interface's view.
             r.AddService<IRegistryA>(GuidA(), ab);
             r.AddService<IRegistryB>(GuidB(), ab);
             return Join({InRegistry(r), Found(r.GetService<IRegistryB>(GuidB()))});
         },
         "ab as A | ab as B"},
        {"unregistered identity answers false and nil", TPhase::Live,
         [] {
             TQzServices r;
             std::shared_ptr<IRegistryA> service = ServiceA("stale");
             // On a miss, the out-pointer that held "stale" is cleared.
             return Join({YesNo(r.SupportsService(GuidA(), service)), Found(service)});
         },
         "false | none"},
        {"service that is not the class asked for", TPhase::Live,
         [] {
             TQzServices r;
             r.AddService(GuidA(), ServiceA("a"));
             std::shared_ptr<TRegistryAB> service;
             // Asking for TRegistryAB when a TRegistryA is stored answers false, while the plain
             // presence check still answers true.
             return Join(
                 {YesNo(r.SupportsService(GuidA(), service)), YesNo(r.SupportsService(GuidA()))});
         },
         "false | true"},
        {"interface asked for under another identity", TPhase::Live,
         [] {
             TQzServices r;
             std::shared_ptr<IRegistryB> service;
             // Asking through an IRegistryB pointer under IRegistryA's identity asserts, even
             // though the registry is empty.
             return Raised([&] { r.SupportsService(GuidA(), service); });
         },
         "EAssertionFailed: Service " + GuidAText + " asked for as IRegistryB"},
        {"get of an unregistered identity", TPhase::Live,
         [] {
             TQzServices r;
             return Raised([&] { r.GetService<IRegistryA>(GuidA()); });
         },
         "EListError: Item not found"},
        {"remove of an unregistered identity, then of a registered one", TPhase::Live,
         [] {
             TQzServices r;
             // Removing an identity that was never registered raises nothing.
             const QString unregistered = Raised([&] { r.RemoveService(GuidA()); });
             r.AddService(GuidA(), ServiceA("a"));
             r.RemoveService(GuidA());
             return Join({unregistered, InRegistry(r)});
         },
         "no error | none"},
        {"platform: duplicate identity", TPhase::Live,
         [] {
             // The platform registry is process-wide; the loop in ErrorTextsAndLookupRules clears
             // it after each case.
             H::HAddPlatformService(GuidA(), ServiceA("first"));
             return Join({Raised([] { H::HAddPlatformService(GuidA(), ServiceA("second")); }),
                          OnPlatform()});
         },
         "EListError: Service " + GuidAText + " already registered | first"},
        {"platform: replace with nothing registered adds", TPhase::Live,
         [] {
             H::HReplacePlatformService(GuidA(), ServiceA("new"));
             return OnPlatform();
         },
         "new"},
        {"platform: replace hands back the old service", TPhase::Live,
         [] {
             H::HAddPlatformService(GuidA(), ServiceA("old"));
             std::shared_ptr<IRegistryA> old;
             const bool replaced = H::HReplacePlatformService(GuidA(), ServiceA("new"), old);
             return Join({YesNo(replaced), Found(old), OnPlatform()});
         },
         "true | old | new"},
        {"platform: replace with nothing registered hands back nil", TPhase::Live,
         [] {
             // When nothing was registered, the replace still answers true and clears the
             // out-pointer that held "stale".
             std::shared_ptr<IRegistryA> old = ServiceA("stale");
             const bool replaced = H::HReplacePlatformService(GuidA(), ServiceA("new"), old);
             return Join({YesNo(replaced), Found(old), OnPlatform()});
         },
         "true | none | new"},
        {"platform: replace under another interface's identity changes nothing", TPhase::Live,
         [] {
             H::HAddPlatformService(GuidA(), ServiceA("old"));
             std::shared_ptr<IRegistryB> oldB;
             // A replacement typed as IRegistryB under IRegistryA's identity, and a nil
             // replacement, both answer false, and the old service stays registered.
             const bool replacedByB
                 = H::HReplacePlatformService(GuidA(), std::make_shared<TRegistryAB>(), oldB);
             std::shared_ptr<IRegistryA> oldA;
             const bool replacedByNil
                 = H::HReplacePlatformService(GuidA(), std::shared_ptr<IRegistryA>(), oldA);
             return Join({YesNo(replacedByB), Found(oldB), YesNo(replacedByNil), Found(oldA),
                          OnPlatform()});
         },
         "false | none | false | none | old"},
        {"platform: lookups and validity", TPhase::Live,
         [] {
             const bool before = H::HSupportsPlatformService(GuidA());
             H::HAddPlatformService(GuidA(), ServiceA("a"));
             const bool after = H::HSupportsPlatformService(GuidA());
             H::HRemovePlatformService(GuidA());
             // After the remove, the lookup finds nothing, and the registry is still valid.
             return Join({YesNo(before), YesNo(after), OnPlatform(), YesNo(H::HIsValid())});
         },
         "false | true | none | true"},
        {"platform: global flags", TPhase::Live,
         [] {
             // An absent flag answers with the default passed in. A flag can be added once; the
             // second add raises, and the first value stays.
             return Join({YesNo(H::HGlobalFlag("live.absent", true)),
                          YesNo(H::HGlobalFlag("live.absent", false)),
                          Raised([] { H::HAddGlobalFlag("live.flag", true); }),
                          YesNo(H::HGlobalFlag("live.flag", false)),
                          Raised([] { H::HAddGlobalFlag("live.flag", false); }),
                          YesNo(H::HGlobalFlag("live.flag", false))});
         },
         "true | false | no error | true | EListError: Duplicates not allowed | true"},

        {"finalized: Supports answers false, Remove and Add do nothing", TPhase::Finalized,
         [] {
             std::shared_ptr<IRegistryA> service = ServiceA("stale");
             // After finalization, Supports clears the pointer and answers false. Remove and Add
             // raise nothing, and Add does not bring the registry back.
             return Join({YesNo(TQzServices::Supports(GuidA(), service)), Found(service),
                          Raised([] { TQzServices::Remove(GuidA()); }),
                          Raised([] { TQzServices::Add(GuidA(), ServiceA("late")); }),
                          YesNo(TQzServices::Exists())});
         },
         "false | none | no error | no error | false"},
        {"finalized platform: add, remove and replace assert", TPhase::Finalized,
         [] {
             // Add and replace fail with the generic assertion text, while remove names the nil
             // Current.
             return Join({Raised([] { H::HAddPlatformService(GuidA(), ServiceA("a")); }),
                          Raised([] { H::HRemovePlatformService(GuidA()); }),
                          Raised([] { H::HReplacePlatformService(GuidA(), ServiceA("a")); })});
         },
         "EAssertionFailed: Assertion failure | EAssertionFailed: TPlatformServices.Current is nil"
         " | EAssertionFailed: Assertion failure"},
        {"finalized platform: lookups, validity and flags", TPhase::Finalized,
         [] {
             std::shared_ptr<IRegistryA> service = ServiceA("stale");
             // A flag lookup still returns the default passed in, but adding a flag asserts.
             return Join({YesNo(H::HSupportsPlatformService(GuidA(), service)), Found(service),
                          YesNo(H::HSupportsPlatformService(GuidA())), YesNo(H::HIsValid()),
                          YesNo(H::HGlobalFlag("flag", true)),
                          Raised([] { H::HAddGlobalFlag("flag", true); })});
         },
         "false | none | false | false | true | EAssertionFailed: Assertion failure"},
    };
    return cases;
}

QString Outcome(const TRegistryCase& ACase)
{
    QString result;
    const QString raised = Raised([&] { result = ACase.Run(); });
    // A case that raises outside its own Raised calls is reported as "uncaught" along with the
    // exception, so the mismatch shows what was thrown.
    return raised == u"no error" ? result : QStringLiteral("uncaught ") + raised;
}

// Runs in a process of its own: the registries are process-wide and, once
// finalized, stay so. Returns the number of failed checks.
int CheckLifecycleInFreshProcess()
{
    int failures = 0;
    // Checks are counted and printed by hand because, in a death-test child, the parent sees only
    // the exit code and stderr.
    auto check = [&failures](const char* AName, const QString& AActual, const QString& AExpected) {
        if (AActual == AExpected)
            return;
        ++failures;
        std::fprintf(stderr, "%s\n  actual:   %s\n  expected: %s\n", AName, qPrintable(AActual),
                     qPrintable(AExpected));
    };

    check("Remove before any Add creates no registry",
          Join({YesNo(TQzServices::Exists()), Raised([] { TQzServices::Remove(GuidA()); }),
                YesNo(TQzServices::Exists())}),
          "false | no error | false");

    // The first Add creates the registry.
    TQzServices::Add(GuidA(), ServiceA("a"));
    std::shared_ptr<IRegistryA> service;
    check("Add creates the registry",
          Join({YesNo(TQzServices::Exists()), YesNo(TQzServices::Supports(GuidA(), service)),
                Found(service)}),
          "true | true | a");
    // A platform service is registered so that the platform registry holds a service when it is
    // finalized.
    TPlatformServicesHelper::HAddPlatformService(GuidA(), ServiceA("platform"));

    // Both registries are finalized before the finalized-phase cases run.
    TQzServices::Finalize();
    TPlatformServices::Finalize();
    for (const TRegistryCase& c : RegistryCases())
        if (c.Phase == TPhase::Finalized)
            check(c.Name, Outcome(c), c.Expected);
    return failures;
}

} // namespace

TEST(ServicesTest, ErrorTextsAndLookupRules)
{
    for (const TRegistryCase& c : RegistryCases()) {
        if (c.Phase != TPhase::Live)
            continue;
        EXPECT_EQ(Outcome(c), c.Expected) << c.Name;
        // Every case starts with neither identity on the platform, whatever the previous case left
        // behind.
        TPlatformServices::Current()->RemovePlatformService(GuidA());
        TPlatformServices::Current()->RemovePlatformService(GuidB());
    }
}

TEST(ServicesTest, LifecycleFromFirstUseToFinalization)
{
    // The threadsafe style re-executes the test binary to run only this test, so the child starts
    // with registries that have never been finalized.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with its failure count, so any failed check makes the exit code non-zero.
    EXPECT_EXIT(std::exit(CheckLifecycleInFreshProcess()), ::testing::ExitedWithCode(0), "");
}
