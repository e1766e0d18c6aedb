// The frame protocol of TFrameBase (made by the factory, shown, hidden,
// updated by its view model's messages, destroyed), the class registry and
// TDictionaryFrames.

#include "Form.Base.h"
#include "Frame.Base.h"
#include "QtPrinters.h"
#include "Shopify.ViewModel.h"
#include "TestLogRecorder.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Counts the hooks of the protocol and keeps the arguments of the last update.
class TTestFrame : public TFrameBase
{
    Q_OBJECT

public:
    using TFrameBase::TFrameBase;

    // Counters for each hook, so the tests can check how often and in what order the protocol
    // calls them.
    int StyleLookupsInits = 0;
    int ControlsInits = 0;
    int Binds = 0;
    int BeginUpdates = 0;
    int EndUpdates = 0;
    int Updates = 0;
    // Arguments of the most recent DoUpdateView, checked against the expected arguments of each
    // message case.
    TModelArgs LastArgs;
    // When set, InitControls throws after it has been counted.
    bool FailInitControls = false;

protected:
    // The base hook runs first, so the frame's own setup is kept.
    void InitStyleLookups() override
    {
        TFrameBase::InitStyleLookups();
        ++StyleLookupsInits;
    }
    void InitControls() override
    {
        TFrameBase::InitControls();
        // The factory must call InitStyleLookups before InitControls.
        EXPECT_EQ(StyleLookupsInits, 1) << "InitStyleLookups runs first";
        ++ControlsInits;
        if (FailInitControls)
            throw std::runtime_error("no controls");
    }
    void BindControls() override { ++Binds; }
    void DoViewBeginUpdate() override { ++BeginUpdates; }
    void DoViewEndUpdate() override { ++EndUpdates; }
    void DoUpdateView(const TModelArgs& AArgs) override
    {
        ++Updates;
        LastArgs = AArgs;
    }
};

// A frame whose InitControls raises, to see the factory free it.
class TFailingFrame : public TTestFrame
{
    Q_OBJECT

public:
    // Sets the flag in the constructor so the failure happens inside the factory's creation steps.
    explicit TFailingFrame(QWidget* AOwner = nullptr)
        : TTestFrame(AOwner)
    {
        FailInitControls = true;
    }
};

// A form class, used to show that the frame registry does not find forms.
class TTestForm : public TFormBase
{
    Q_OBJECT

public:
    using TFormBase::TFormBase;
};

// The protocol lines of one class, in the order they were written.
QStringList ProtocolLines(const QString& AClassName)
{
    QStringList lines;
    const QString prefix = u'"' + AClassName + QStringLiteral("\" ");
    for (const auto& [level, message] : TTestLogRecorder::Shared()->Take())
        if (message.startsWith(prefix))
            lines.append(message.mid(prefix.size()));
    return lines;
}

// Takes out every recorded line unchanged, emptying the recorder.
QStringList AllLines()
{
    QStringList lines;
    for (const auto& [level, message] : TTestLogRecorder::Shared()->Take())
        lines.append(message);
    return lines;
}

class FrameBaseTest : public ::testing::Test
{
protected:
    // Drops lines left over from earlier tests, so each test sees only its own.
    void SetUp() override { TTestLogRecorder::Shared()->Take(); }
};

} // namespace

// Creating through the factory runs both construction steps, gives the frame its parent, default
// size and hidden state, and logs each step and the destruction under the derived class name.
TEST_F(FrameBaseTest, FactoryRunsBothStepsAndLogsUnderTheMostDerivedName)
{
    QWidget window;
    auto* frame = TViewFactory::Create<TTestFrame>(&window);
    EXPECT_EQ(frame->parentWidget(), &window);
    EXPECT_EQ(frame->StyleLookupsInits, 1);
    EXPECT_EQ(frame->ControlsInits, 1);
    EXPECT_EQ(frame->size(), TFrameBase::CDefaultSize);
    EXPECT_TRUE(frame->isHidden());
    delete frame;
    const QStringList lines = AllLines();
    EXPECT_EQ(lines,
              QStringList({u"\"TTestFrame\" Create"_s, u"\"TTestFrame\" Create complete"_s,
                           u"\"TTestFrame\" AfterConstruction"_s,
                           u"\"TTestFrame\" AfterConstruction complete"_s,
                           u"\"TTestFrame\" Destroy"_s, u"\"TTestFrame\" Destroy complete"_s}));

    // A failing step reaches the caller and leaves nothing behind.
    EXPECT_THROW(TViewFactory::Create<TFailingFrame>(&window), std::runtime_error);
    EXPECT_TRUE(window.findChildren<TFrameBase*>().isEmpty());
}

// Show and Hide run the protocol only when the frame's state changes, and changing the widget's
// visibility directly runs none of it.
TEST_F(FrameBaseTest, ShowAndHideRunOnlyOnAChange)
{
    QWidget window;
    window.resize(600, 500);
    const std::unique_ptr<TTestFrame> frame(TViewFactory::Create<TTestFrame>(&window));
    int hides = 0;
    // The handler checks that it is called before the frame is hidden.
    frame->SetOnHide([&](TFrameBase* ASender) {
        EXPECT_EQ(ASender, frame.get());
        EXPECT_FALSE(ASender->isHidden()) << "OnHide comes before the frame hides";
        ++hides;
    });
    // Discards the creation lines, so the checks below see only the show and hide lines.
    TTestLogRecorder::Shared()->Take();

    // Hiding a frame that was never shown does not call OnHide.
    frame->Hide(); // never shown
    EXPECT_EQ(hides, 0);

    // Shown before its window: once, and not again when the window appears.
    frame->Show();
    // The second Show has no effect: BindControls still ran once.
    frame->Show();
    EXPECT_EQ(frame->Binds, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(frame->isVisible());
    // Showing the window made the frame visible, and Show again does not bind a second time.
    frame->Show();
    EXPECT_EQ(frame->Binds, 1);
    EXPECT_EQ(ProtocolLines(u"TTestFrame"_s), QStringList({u"DoShow"_s, u"DoShow complete"_s}));

    // Only the first of the two Hides runs DoHide and OnHide.
    frame->Hide();
    frame->Hide();
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(ProtocolLines(u"TTestFrame"_s), QStringList({u"DoHide"_s, u"DoHide complete"_s}));

    // Every show binds again; showing the widget itself runs no protocol.
    frame->Show();
    EXPECT_EQ(frame->Binds, 2);
    // Plain setVisible bypasses the protocol, so neither Binds nor hides changes.
    frame->setVisible(false);
    frame->setVisible(true);
    EXPECT_EQ(frame->Binds, 2);
    EXPECT_EQ(hides, 1);
}

// Each case sends one message to the frame and states which hooks run. 6 updates the view, with
// ReloadData arguments only when the data is a bool value message. 4 begins an update, 5 ends one,
// and 3, 7 and 8 call none of these hooks.
TEST_F(FrameBaseTest, ViewModelMessagesReachTheUpdateHooks)
{
    const std::unique_ptr<TTestFrame> frame(TViewFactory::Create<TTestFrame>());
    const TValueMessage<bool> reloadFalse(false);
    const TValueMessage<bool> reloadTrue(true);
    const TValueMessage<int> number(7);
    const struct
    {
        const char* Name;
        TQzMessageID Message;
        const TMessageBase* Data;
        int Begins;
        int Ends;
        int Updates;
        TModelArgs Args;
    } cases[] = {
        {"6 with false", 6, &reloadFalse, 0, 0, 1, {TModelParamsHelper::ReloadData(false)}},
        {"6 with true", 6, &reloadTrue, 0, 0, 1, {TModelParamsHelper::ReloadData(true)}},
        {"6 without data", 6, nullptr, 0, 0, 1, {}},
        {"6 with other data", 6, &number, 0, 0, 1, {}},
        {"4", 4, nullptr, 1, 0, 0, {}},
        {"5", 5, nullptr, 0, 1, 0, {}},
        {"3", 3, nullptr, 0, 0, 0, {}},
        {"7", 7, nullptr, 0, 0, 0, {}},
        {"8", 8, &reloadTrue, 0, 0, 0, {}},
    };
    for (const auto& test : cases) {
        frame->BeginUpdates = frame->EndUpdates = frame->Updates = 0;
        // Stale arguments are set beforehand, so an expected empty list proves the update replaced
        // them.
        frame->LastArgs = {TModelArg {u"stale"_s, 1}};
        frame->OnViewModelMessaging(test.Message, test.Data);
        EXPECT_EQ(frame->BeginUpdates, test.Begins) << test.Name;
        EXPECT_EQ(frame->EndUpdates, test.Ends) << test.Name;
        // ASSERT stops the loop when the count is wrong, so the arguments are compared only after
        // an update that did run.
        ASSERT_EQ(frame->Updates, test.Updates) << test.Name;
        if (test.Updates) {
            EXPECT_EQ(frame->LastArgs, test.Args) << test.Name;
        }
    }
}

// Registered classes are looked up by name within their own family, and an empty or unknown name
// yields an empty class that creates nothing.
TEST_F(FrameBaseTest, ClassesAreFoundByNameOnlyInTheirFamily)
{
    TViewFactory::Register<TTestFrame>();
    TViewFactory::Register<TTestForm>();

    const TFrameViewClass frameClass = TFrameBase::GetFrameViewClass(u"TTestFrame"_s);
    ASSERT_FALSE(frameClass.IsEmpty());
    EXPECT_EQ(frameClass.ClassName(), u"TTestFrame"_s);
    // TTestForm is registered but is not a frame, so the frame lookup does not find it.
    EXPECT_TRUE(TFrameBase::GetFrameViewClass(u"TTestForm"_s).IsEmpty());
    EXPECT_TRUE(TFrameBase::GetFrameViewClass(u"TNoSuchFrame"_s).IsEmpty());
    EXPECT_TRUE(TFrameBase::GetFrameViewClass(QString()).IsEmpty());
    EXPECT_EQ(TFrameViewClass().Create(), nullptr);
    EXPECT_EQ(TViewFactory::Create(u"TNoSuchFrame"_s), nullptr);

    TTestLogRecorder::Shared()->Take();
    // Creating through the class runs the full factory protocol: InitControls ran once, and
    // "Create" is the first logged line.
    const std::unique_ptr<TFrameBase> frame(frameClass.Create());
    ASSERT_NE(qobject_cast<TTestFrame*>(frame.get()), nullptr);
    EXPECT_EQ(static_cast<TTestFrame*>(frame.get())->ControlsInits, 1);
    // Creating by name through the factory can also return a form, which is a window at the
    // default form size.
    const std::unique_ptr<QWidget> form(TViewFactory::Create(u"TTestForm"_s));
    ASSERT_NE(qobject_cast<TTestForm*>(form.get()), nullptr);
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->size(), TFormBase::CDefaultSize);
    EXPECT_EQ(ProtocolLines(u"TTestFrame"_s).first(), u"Create"_s);

    // Without the services the look-ups answer null.
    EXPECT_EQ(TFrameBase::DataStyles(), nullptr);
    EXPECT_EQ(TFrameBase::NotificationCenter(), nullptr);
    EXPECT_EQ(frame->GetViewModel(), nullptr);
    EXPECT_EQ(frame->CastViewModelAs<IViewModel>(), nullptr);
}

// --- TDictionaryFrames ----------------------------------------------------------

namespace {

// Frames that count how often they are destroyed.
struct TFrameCounter
{
    // Counts deletions per name, so the tests can tell how often each frame was deleted.
    QHash<QString, int> Destroyed;

    // Creates a frame whose tag string is AName and counts its deletion under that name. The tag
    // can differ from the key the frame is added under.
    TTestFrame* Make(const QString& AName, QWidget* AParent = nullptr)
    {
        auto* frame = TViewFactory::Create<TTestFrame>(AParent);
        frame->SetTagString(AName);
        QObject::connect(frame, &QObject::destroyed, [this, AName] { ++Destroyed[AName]; });
        return frame;
    }
};

} // namespace

// An owning dictionary drops a frame that is deleted elsewhere, found by the frame itself and not
// by its tag, and it refuses a duplicate key.
TEST(DictionaryFrames, FrameFreedElsewhereLeavesWhateverItsKey)
{
    TFrameCounter counter;
    TDictionaryFrames frames(true);
    TTestFrame* products = counter.Make(u"TFrameProducts"_s);
    // Its tag string is not its key: it must still leave when freed.
    TTestFrame* renamed = counter.Make(u"renamed"_s);
    TTestFrame* kept = counter.Make(u"kept"_s);
    frames.Add(u"TFrameProducts"_s, products);
    frames.Add(u"TFrameCollections"_s, renamed);
    frames.Add(u"kept"_s, kept);
    // Adding under a key that is already present throws EListError.
    EXPECT_THROW(frames.Add(u"kept"_s, kept), EListError);

    delete products;
    delete renamed;
    // Both deleted frames have left, whatever their keys, so only "kept" remains.
    EXPECT_EQ(frames.Count(), 1);
    EXPECT_FALSE(frames.ContainsKey(u"TFrameProducts"_s));
    EXPECT_EQ(frames.Value(u"TFrameCollections"_s), nullptr);

    // Clear deletes the remaining frame because the dictionary owns its frames, so each of the
    // three names is counted once.
    frames.Clear();
    EXPECT_EQ(frames.Count(), 0);
    EXPECT_EQ(counter.Destroyed,
              (QHash<QString, int> {{u"TFrameProducts"_s, 1}, {u"renamed"_s, 1}, {u"kept"_s, 1}}));
}

// An owning dictionary deletes each frame exactly once, even a child that goes with its parent,
// and Extract hands a frame back without deleting it. A non-owning dictionary deletes nothing.
TEST(DictionaryFrames, ClearFreesEachFrameOnceAndOnlyWhenOwning)
{
    TFrameCounter counter;
    {
        TDictionaryFrames frames(true);
        TTestFrame* parent = counter.Make(u"parent"_s);
        frames.Add(u"parent"_s, parent);
        // Freed with its parent, before or after its own turn.
        frames.Add(u"child"_s, counter.Make(u"child"_s, parent));
        frames.Add(u"removed"_s, counter.Make(u"removed"_s));
        TTestFrame* extracted = counter.Make(u"extracted"_s);
        frames.Add(u"extracted"_s, extracted);

        // Remove deletes the frame right away in owning mode.
        frames.Remove(u"removed"_s);
        EXPECT_EQ(counter.Destroyed.value(u"removed"_s), 1);
        // Extract takes the frame out without deleting it; a second Extract finds nothing and
        // returns null.
        EXPECT_EQ(frames.Extract(u"extracted"_s), extracted);
        EXPECT_EQ(frames.Extract(u"extracted"_s), nullptr);
        delete extracted;
        // Only "parent" and "child" are left.
        EXPECT_EQ(frames.Count(), 2);
        // Deleting the parent also deletes the child, yet the child's count is 1, so Clear does
        // not delete it a second time.
        frames.Clear();
        EXPECT_EQ(counter.Destroyed.value(u"parent"_s), 1);
        EXPECT_EQ(counter.Destroyed.value(u"child"_s), 1);
    }

    counter.Destroyed.clear();
    const std::unique_ptr<TTestFrame> held(counter.Make(u"held"_s));
    {
        // In non-owning mode, Remove, Clear and the dictionary's destruction leave the frame
        // alone, and the key can be added again after Remove or Clear.
        TDictionaryFrames frames(false);
        frames.Add(u"held"_s, held.get());
        frames.Remove(u"held"_s);
        frames.Add(u"held"_s, held.get());
        frames.Clear();
        frames.Add(u"held"_s, held.get());
    }
    // Nothing was deleted; the unique_ptr frees the frame at the end of the test.
    EXPECT_TRUE(counter.Destroyed.isEmpty());
}

#include "Frame.Base.Test.moc"
