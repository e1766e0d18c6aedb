#include "QtPrinters.h"
#include "Qz.FMX.EditLink.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A table of two products: title, status, quantity and taxable.
class EditLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Table.CreateField(u"title"_s, TFieldType::String);
        Table.CreateField(u"status"_s, TFieldType::String);
        Table.CreateField(u"quantity"_s, TFieldType::Integer);
        Table.CreateField(u"taxable"_s, TFieldType::Boolean);
        Table.Open();
        AddRow(u"Summer Hat"_s, u"ACTIVE"_s, 4, true);
        AddRow(u"Winter Scarf"_s, u"DRAFT"_s, 9, false);
        Table.First();
    }

    void AddRow(const QString& ATitle, const QString& AStatus, int AQuantity, bool ATaxable)
    {
        Table.Append();
        Table.FieldByName(u"title"_s).SetAsString(ATitle);
        Table.FieldByName(u"status"_s).SetAsString(AStatus);
        Table.FieldByName(u"quantity"_s).SetAsInteger(AQuantity);
        Table.FieldByName(u"taxable"_s).SetAsBoolean(ATaxable);
        Table.Post();
    }

    TFDMemTable Table;
    TDataSource Source {&Table};
};

// One kind of editor: how to make it, what it shows, and a user change.
struct TEditor
{
    const char* name;
    QString field;
    std::function<QWidget*()> create;
    // The value the control shows, as text.
    std::function<QString(QWidget*)> shown;
    // Changes the control as a user does.
    std::function<void(QWidget*)> change;
    QString first;
    QString second;
    QString changed;
};

const TEditor CEditors[] = {
    {"line edit", u"title"_s, [] { return new QLineEdit; },
     [](QWidget* AW) { return static_cast<QLineEdit*>(AW)->text(); },
     [](QWidget* AW) { QTest::keyClicks(AW, u"s"_s); }, u"Summer Hat"_s, u"Winter Scarf"_s,
     u"Summer Hats"_s},
    {"combo box", u"status"_s,
     [] {
         auto* combo = new QComboBox;
         combo->addItems({u"ACTIVE"_s, u"ARCHIVED"_s, u"DRAFT"_s});
         return combo;
     },
     [](QWidget* AW) { return static_cast<QComboBox*>(AW)->currentText(); },
     [](QWidget* AW) { QTest::keyClick(AW, Qt::Key_Down); }, u"ACTIVE"_s, u"DRAFT"_s,
     u"ARCHIVED"_s},
    {"editable combo box", u"title"_s,
     [] {
         auto* combo = new QComboBox;
         combo->setEditable(true);
         combo->setInsertPolicy(QComboBox::NoInsert);
         combo->addItems({u"Summer Hat"_s, u"Winter Scarf"_s});
         return combo;
     },
     [](QWidget* AW) { return static_cast<QComboBox*>(AW)->currentText(); },
     [](QWidget* AW) { QTest::keyClicks(AW, u"s"_s); }, u"Summer Hat"_s, u"Winter Scarf"_s,
     u"Summer Hats"_s},
    {"spin box", u"quantity"_s, [] { return new QSpinBox; },
     [](QWidget* AW) { return QString::number(static_cast<QSpinBox*>(AW)->value()); },
     [](QWidget* AW) { QTest::keyClick(AW, Qt::Key_Up); }, u"4"_s, u"9"_s, u"5"_s},
    {"check box", u"taxable"_s, [] { return new QCheckBox; },
     [](QWidget* AW) { return static_cast<QCheckBox*>(AW)->isChecked() ? u"True"_s : u"False"_s; },
     [](QWidget* AW) { static_cast<QCheckBox*>(AW)->click(); }, u"True"_s, u"False"_s, u"False"_s},
};

} // namespace

TEST_F(EditLinkTest, ShowingNeverEditsAndAUserChangeIsStored)
{
    for (const TEditor& e : CEditors) {
        SCOPED_TRACE(e.name);
        if (Table.State() != TDataSetState::Browse)
            Table.Cancel();
        Table.First();
        std::unique_ptr<QWidget> control(e.create());
        auto* link = new TFieldEditLink(control.get(), &Source, e.field);
        EXPECT_EQ(TFieldEditLink::Of(control.get()), link);
        EXPECT_EQ(e.shown(control.get()), e.first);
        Table.Next();
        EXPECT_EQ(e.shown(control.get()), e.second);
        EXPECT_EQ(Table.State(), TDataSetState::Browse) << "showing a value starts no edit";

        Table.First();
        e.change(control.get());
        EXPECT_EQ(e.shown(control.get()), e.changed);
        EXPECT_EQ(Table.State(), TDataSetState::Edit);
        EXPECT_EQ(Table.FieldByName(e.field).AsString(), e.changed);
    }
}

TEST_F(EditLinkTest, ALinkThatTakesNoChangeShowsTheStoredValueAgain)
{
    enum class TRefusal
    {
        ReadOnlyLink,
        DataSetRefuses,
        DataSetClosed
    };
    for (const TRefusal refusal :
         {TRefusal::ReadOnlyLink, TRefusal::DataSetRefuses, TRefusal::DataSetClosed}) {
        for (const TEditor& e : CEditors) {
            SCOPED_TRACE(e.name);
            SCOPED_TRACE(int(refusal));
            Table.Open();
            Table.First();
            Table.BeforeEdit = nullptr;
            std::unique_ptr<QWidget> control(e.create());
            auto* link = new TFieldEditLink(control.get(), &Source, e.field);
            QString stored = e.first;
            switch (refusal) {
            case TRefusal::ReadOnlyLink:
                link->SetReadOnly(true);
                break;
            case TRefusal::DataSetRefuses:
                Table.BeforeEdit = [](TDataSet&) {
                    throw EAbort();
                };
                break;
            case TRefusal::DataSetClosed:
                Table.Close();
                stored = e.shown(control.get());
                break;
            }
            EXPECT_TRUE(link->IsReadOnly() || !link->Edit());

            e.change(control.get());

            EXPECT_EQ(e.shown(control.get()), stored);
            if (Table.Active()) {
                EXPECT_EQ(Table.State(), TDataSetState::Browse);
                EXPECT_EQ(Table.FieldByName(e.field).AsString(), e.first);
            }
        }
    }
    Table.BeforeEdit = nullptr;
}

TEST_F(EditLinkTest, TheControlOutlivesItsDataSource)
{
    QLineEdit edit;
    {
        TDataSource source(&Table);
        new TFieldEditLink(&edit, &source, u"title"_s);
        EXPECT_EQ(edit.text(), u"Summer Hat"_s);
    }
    EXPECT_EQ(edit.text(), QString()) << "no data source, nothing to show";
    QTest::keyClicks(&edit, u"x"_s);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
}

TEST_F(EditLinkTest, ALineEditKeepsANumberBeingTypedUntilTheEditEnds)
{
    QLineEdit edit;
    new TFieldEditLink(&edit, &Source, u"quantity"_s);
    ASSERT_EQ(edit.text(), u"4"_s);
    edit.selectAll();

    struct TStep
    {
        QString typed;
        QString shown;
        int stored;
    };
    const TStep steps[] = {
        {u"-"_s, u"-"_s, 4},
        {u"7"_s, u"-7"_s, -7},
        {u"x"_s, u"-7x"_s, -7},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        QTest::keyClicks(&edit, step.typed);
        EXPECT_EQ(edit.text(), step.shown);
        EXPECT_EQ(Table.FieldByName(u"quantity"_s).AsInteger(), step.stored);
    }
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), u"-7"_s) << "the finished edit shows what was stored";
}

// The field takes each keystroke, the edit keeps what was typed: a decimal
// point, trailing zeros. The end of the edit shows what was stored.
TEST_F(EditLinkTest, ALineEditKeepsTheDecimalsBeingTyped)
{
    TFDMemTable prices;
    prices.CreateField(u"price"_s, TFieldType::Float);
    prices.Open();
    prices.Append();
    prices.FieldByName(u"price"_s).SetAsFloat(10);
    prices.Post();
    TDataSource source {&prices};
    QLineEdit edit;
    new TFieldEditLink(&edit, &source, u"price"_s);
    edit.selectAll();

    struct TStep
    {
        QString typed;
        QString shown;
        double stored;
    };
    const TStep steps[] = {
        {u"19."_s, u"19."_s, 19},
        {u"50"_s, u"19.50"_s, 19.5},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        QTest::keyClicks(&edit, step.typed);
        EXPECT_EQ(edit.text(), step.shown);
        EXPECT_EQ(prices.FieldByName(u"price"_s).AsFloat(), step.stored);
    }
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), prices.FieldByName(u"price"_s).AsString());
}

// Inline completion fills in the rest of an item as the user types, which is
// no user change of its own: the end of the edit stores the completed text.
TEST_F(EditLinkTest, AnEditableComboStoresTheTextItsCompletionFilledIn)
{
    QWidget form;
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems({u"Summer Hat"_s, u"Winter Scarf"_s});
    auto* other = new QLineEdit(&form);
    new TFieldEditLink(combo, &Source, u"title"_s);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    combo->setFocus();
    combo->lineEdit()->clear();

    QTest::keyClicks(combo, u"Wi"_s);
    ASSERT_EQ(combo->currentText(), u"Winter Scarf"_s) << "the completion filled it in";
    EXPECT_EQ(Table.FieldByName(u"title"_s).AsString(), u"Wi"_s);

    other->setFocus();
    EXPECT_EQ(Table.FieldByName(u"title"_s).AsString(), u"Winter Scarf"_s);
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
}

// Leaving an editable combo whose text is the stored one starts no edit.
TEST_F(EditLinkTest, LeavingAnUnchangedEditableComboStartsNoEdit)
{
    QWidget form;
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    auto* other = new QLineEdit(&form);
    new TFieldEditLink(combo, &Source, u"title"_s);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    combo->setFocus();
    other->setFocus();
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
}
