#pragma once

// Header-only: what the view-model framework's tests share.

#include "Qz.DB.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.ViewModel.Changes.h"
#include "TestWaits.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

// The messages a view model sent, in order, each as its number followed by
// the Boolean it carried ("6 true"); a message with other data or none is
// its number alone.
class TestMessageLog
{
public:
    explicit TestMessageLog(TQzMessageListener& AListener)
        : FListener(AListener)
    {
        FListener.Subscribe(TQzMessageListenerEvent(this, &TestMessageLog::OnMessage));
    }
    ~TestMessageLog()
    {
        FListener.UnSubscribe(TQzMessageListenerEvent(this, &TestMessageLog::OnMessage));
    }
    TestMessageLog(const TestMessageLog&) = delete;
    TestMessageLog& operator=(const TestMessageLog&) = delete;

    const QStringList& Messages() const { return FMessages; }
    QStringList Take() { return std::exchange(FMessages, {}); }

    // Runs main-thread calls until a message with this text has come (true)
    // or the bound for what is bound to happen has passed.
    bool WaitFor(const QString& AMessage)
    {
        return TMainThread::WaitFor([this, AMessage] { return FMessages.contains(AMessage); },
                                    CTestSettleMs);
    }

    // Called with each message as it arrives.
    std::function<void(TQzMessageID)> OnArrival;

private:
    void OnMessage(TQzMessageID AMsgID, const TMessageBase* AData)
    {
        QString text = QString::number(AMsgID);
        if (const auto* flag = dynamic_cast<const TValueMessage<bool>*>(AData))
            text += flag->Value() ? QStringLiteral(" true") : QStringLiteral(" false");
        FMessages.append(text);
        if (OnArrival)
            OnArrival(AMsgID);
    }

    TQzMessageListener& FListener;
    QStringList FMessages;
};

// A detail view model over rows of notes (id, title, qty) in memory. It
// records the fields each save found changed; OnApply runs inside the save.
class TTestNotesViewModel : public TViewModelChanges
{
public:
    // The modified field names handed to each ApplyChanges, in order.
    QList<QStringList> Applied;
    std::function<void()> OnApply;
    bool PendingChanges = false;

    // Opens the view table with one row per id.
    void Fill(const QStringList& AIds)
    {
        TFDMemTable& table = GetViewData();
        table.Open();
        for (const QString& id : AIds) {
            table.Append();
            table.FieldByName("id").SetValue(id);
            table.FieldByName("title").SetValue("Note " + id);
            table.FieldByName("qty").SetValue(1);
            table.Post();
        }
        table.First();
    }

    // Edits a field of the current row.
    void EditField(const QString& AName, const QVariant& AValue)
    {
        GetViewData().Edit();
        GetViewData().FieldByName(AName).SetValue(AValue);
    }

protected:
    void DoRefresh(const TModelArgs&) override { }

    std::unique_ptr<TFDMemTable> CreateViewData() const override
    {
        auto table = std::make_unique<TFDMemTable>();
        TQzDataSetHelper::HCreateField(*table, "id", TFieldType::WideString, 64);
        TQzDataSetHelper::HCreateField(*table, "title", TFieldType::WideString, 255);
        TQzDataSetHelper::HCreateField(*table, "qty", TFieldType::Integer);
        return table;
    }

    bool HasPendingChanges() const override { return PendingChanges; }

    void ApplyChanges(TEntityBase& AEntity) override
    {
        QStringList modified;
        for (const QString& name : AEntity.Fields().Keys()) {
            if (AEntity.FieldValue(name)->IsModified())
                modified.append(name);
        }
        Applied.append(modified);
        PendingChanges = false;
        if (OnApply)
            OnApply();
    }
};
