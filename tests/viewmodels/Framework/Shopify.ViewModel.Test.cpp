/*
 * Tests for the view-model framework's refresh, argument parsing, construction and message
 * forwarding. A recording view model logs every DoRefresh call and sends message 99 from inside
 * it, so a TestMessageLog shows where the framework's own messages fall relative to that call.
 * Expected behaviour: a refresh given arguments sends message 2 after DoRefresh. Message 2 carries
 * the ReloadData flag. A refresh without arguments sends nothing of its own.
 */
#include "QtPrinters.h"
#include "Shopify.Model.h"
#include "Shopify.ViewModel.h"
#include "TestViewModels.h"

#include <gtest/gtest.h>

namespace {

// Records the arguments of each refresh and sends message 99 from inside it,
// so that the order of CRefreshRequested shows.
class TRecordingViewModel : public TViewModel
{
public:
    // The arguments handed to each DoRefresh call, in order; tests compare them with what Refresh
    // was given.
    QList<TModelArgs> Refreshes;
    bool Completed = false;

    void AfterConstruction() override
    {
        TViewModel::AfterConstruction();
        // Set only after the base AfterConstruction returns, so true shows the whole framework
        // step ran.
        Completed = true;
    }

protected:
    void DoRefresh(const TModelArgs& AArgs) override
    {
        Refreshes.append(AArgs);
        // Because 99 is sent inside DoRefresh, the log's "99" first proves message 2 follows the
        // refresh.
        SendMessage(99);
    }
};

// A model that sends one message with data it frees itself.
class TInnerModel : public TModelAbstract
{
public:
    void Announce(int AValue)
    {
        // Kept so a listener can check it receives this very object.
        FSent = new TValueMessage<int>(AValue);
        SendMessage(1002, FSent, true);
    }
    const TMessageBase* Sent() const { return FSent; }

protected:
    void DoRefresh(const TModelArgs&) override { }

private:
    const TMessageBase* FSent = nullptr;
};

// Passes its inner model's messages on.
class TForwardingViewModel : public TRecordingViewModel
{
public:
    TInnerModel Inner;

    TForwardingViewModel()
    {
        // Inner's messages go straight into this view model's own send path, so its subscribers
        // hear them.
        Inner.Subscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
    }
    ~TForwardingViewModel() override
    {
        // Unsubscribing before Inner is destroyed keeps it from calling into a view model being
        // torn down.
        Inner.UnSubscribe(TQzMessageListenerEvent(this, &TViewModel::DoSendMessage));
    }
};

} // namespace

TEST(ViewModelTest, RefreshWithArgumentsTellsTheReloadFlagAfterwards)
{
    const struct
    {
        const char* Name;
        TModelArgs Args;
        QStringList Messages;
    } cases[] = {
        {"no arguments", {}, {"99", "2 false"}},
        {"ReloadData true", {TModelParamsHelper::ReloadData(true)}, {"99", "2 true"}},
        {"ReloadData false", {TModelParamsHelper::ReloadData(false)}, {"99", "2 false"}},
        {"an integer does not count", {{"ReloadData", 1}}, {"99", "2 false"}},
        {"a text does not count", {{"ReloadData", "true"}}, {"99", "2 false"}},
        {"the key's letter case counts", {{"reloaddata", true}}, {"99", "2 false"}},
        {"the first Boolean pair counts",
         {{"ReloadData", 1},
          TModelParamsHelper::ReloadData(true),
          TModelParamsHelper::ReloadData(false)},
         {"99", "2 true"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto viewModel = TViewModel::Create<TRecordingViewModel>();
        TestMessageLog log(*viewModel);
        viewModel->Refresh(c.Args);
        EXPECT_EQ(log.Messages(), c.Messages);
        ASSERT_EQ(viewModel->Refreshes.size(), 1);
        // DoRefresh receives the arguments unchanged, including pairs the flag parser rejects.
        EXPECT_EQ(viewModel->Refreshes.first(), c.Args);
    }
}

TEST(ViewModelTest, RefreshWithoutArgumentsSendsNoMessageOfItsOwn)
{
    const auto viewModel = TViewModel::Create<TRecordingViewModel>();
    TestMessageLog log(*viewModel);
    // Calling through the interface reference exercises its no-argument Refresh.
    IViewModel& screensView = *viewModel;
    screensView.Refresh();
    EXPECT_EQ(log.Messages(), QStringList {"99"});
    EXPECT_EQ(viewModel->Refreshes, QList<TModelArgs> {TModelArgs()});
}

TEST(ViewModelTest, ReloadDataArgumentIsABooleanPair)
{
    const TModelArg arg = TModelParamsHelper::ReloadData(true);
    EXPECT_EQ(arg.Key, "ReloadData");
    EXPECT_EQ(arg.Value.typeId(), QMetaType::Bool);

    bool value = true;
    // An integer value, even keyed "ReloadData", is not accepted, and the out value keeps its
    // prior true.
    EXPECT_FALSE(TModelParamsHelper::ParseArgsReloadData({{"ReloadData", 0}}, value));
    EXPECT_TRUE(value) << "left untouched";
    EXPECT_TRUE(
        TModelParamsHelper::ParseArgsReloadData({TModelParamsHelper::ReloadData(false)}, value));
    EXPECT_FALSE(value);
}

TEST(ViewModelTest, EveryWayOfMakingAViewModelCompletesIt)
{
    EXPECT_TRUE(TViewModel::Create<TRecordingViewModel>()->Completed);
    // Each of the three creation paths must run AfterConstruction.
    const std::unique_ptr<TViewModel> byClass = TViewModelClass::Of<TRecordingViewModel>().Create();
    EXPECT_TRUE(dynamic_cast<TRecordingViewModel&>(*byClass).Completed);
    TModelFactory factory;
    EXPECT_TRUE(factory.GetModel<TRecordingViewModel>(true)->Completed);
}

TEST(ViewModelTest, InnerModelsMessagesArePassedOnWithTheirData)
{
    TForwardingViewModel viewModel;
    struct TListener
    {
        const TInnerModel& Inner;
        int Heard = 0;
        void OnMessage(TQzMessageID AMsgID, const TMessageBase* AData)
        {
            ++Heard;
            EXPECT_EQ(AMsgID, 1002);
            // Pointer equality shows forwarding passes the sender's object through rather than a
            // copy.
            EXPECT_EQ(AData, Inner.Sent()) << "the sender's object, which the sender frees";
            const auto* message = dynamic_cast<const TValueMessage<int>*>(AData);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->Value(), 42);
        }
    } listener {viewModel.Inner};
    viewModel.Subscribe(TQzMessageListenerEvent(&listener, &TListener::OnMessage));

    viewModel.Inner.Announce(42);

    // Exactly one delivery, so forwarding neither drops nor duplicates the message.
    EXPECT_EQ(listener.Heard, 1);
}
