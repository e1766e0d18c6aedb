#include "QtPrinters.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.Platform.h"
#include "TestGermanLocale.h"
#include "TestNotificationCenter.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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

// APrices with one record, whose price is 10.
void OpenPrices(TFDMemTable& APrices)
{
    APrices.CreateField(u"price"_s, TFieldType::Float);
    APrices.Open();
    APrices.Append();
    APrices.FieldByName(u"price"_s).SetAsFloat(10);
    APrices.Post();
}

// A combo box that takes any text, listing the two titles.
QComboBox* NewEditableCombo()
{
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems({u"Summer Hat"_s, u"Winter Scarf"_s});
    return combo;
}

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
    {"editable combo box", u"title"_s, []() -> QWidget* { return NewEditableCombo(); },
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

// A number being typed stays as typed while the field takes each number it
// reads, and holds its value of before while the text is none; a text that is
// still no number when the edit ends is refused.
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
        {u"x"_s, u"-7x"_s, 4},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        QTest::keyClicks(&edit, step.typed);
        EXPECT_EQ(edit.text(), step.shown);
        EXPECT_EQ(Table.FieldByName(u"quantity"_s).AsInteger(), step.stored);
    }
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), u"4"_s) << "a text that is no number is refused when the edit ends";
    EXPECT_EQ(Table.FieldByName(u"quantity"_s).AsInteger(), 4) << "the value before the edit";
}

// The field takes each keystroke, the edit keeps what was typed: a decimal
// point, trailing zeros. The end of the edit shows what was stored.
TEST_F(EditLinkTest, ALineEditKeepsTheDecimalsBeingTyped)
{
    TFDMemTable prices;
    OpenPrices(prices);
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

namespace {

// A control of a form the user types into, and another one to go on to.
class EditLinkFocusTest : public EditLinkTest
{
protected:
    void SetUp() override
    {
        EditLinkTest::SetUp();
        TPlatformServicesHelper::HAddPlatformService<IQzNotificationCenter>(
            IQzNotificationCenter::IID(), Notices);
    }
    void TearDown() override
    {
        TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
    }

    // AControl in the active form, with the focus.
    void Focus(QWidget* AControl)
    {
        AControl->setParent(&Form);
        AControl->show();
        Other->move(0, 100);
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        AControl->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), AControl);
    }
    // A line edit of ASource's price, with the focus and its text selected;
    // no notice shown yet.
    QLineEdit* FocusPriceEdit(TDataSource& ASource)
    {
        Notices->Notices.clear();
        auto* edit = new QLineEdit;
        new TFieldEditLink(edit, &ASource, u"price"_s);
        Focus(edit);
        edit->selectAll();
        return edit;
    }
    // A key to the focused control.
    static void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), AKey, AModifiers);
    }

    QWidget Form;
    QLineEdit* Other = new QLineEdit(&Form);
    std::shared_ptr<TTestNotificationCenter> Notices = std::make_shared<TTestNotificationCenter>();
};

struct TTypedControl
{
    const char* name;
    std::function<QWidget*()> create;
    std::function<QString(QWidget*)> text;
    std::function<int(QWidget*)> cursor;
};

} // namespace

// While the user is at a control, the field takes each change and the
// control keeps the text, the cursor and the undo history; a change from
// outside shows at once.
TEST_F(EditLinkFocusTest, WhatIsTypedStaysWithItsCursorAndUndoAndAChangeFromOutsideShows)
{
    const TTypedControl controls[] = {
        {"memo", [] { return new QPlainTextEdit; },
         [](QWidget* AW) { return static_cast<QPlainTextEdit*>(AW)->toPlainText(); },
         [](QWidget* AW) {
             return static_cast<QPlainTextEdit*>(AW)->textCursor().position();
         }},
        {"editable combo box", []() -> QWidget* { return NewEditableCombo(); },
         [](QWidget* AW) { return static_cast<QComboBox*>(AW)->currentText(); },
         [](QWidget* AW) {
             return static_cast<QComboBox*>(AW)->lineEdit()->cursorPosition();
         }},
        {"line edit", [] { return new QLineEdit; },
         [](QWidget* AW) { return static_cast<QLineEdit*>(AW)->text(); },
         [](QWidget* AW) {
             return static_cast<QLineEdit*>(AW)->cursorPosition();
         }},
    };
    for (const TTypedControl& c : controls) {
        SCOPED_TRACE(c.name);
        if (Table.State() != TDataSetState::Browse)
            Table.Cancel();
        QWidget* control = c.create();
        new TFieldEditLink(control, &Source, u"title"_s);
        Focus(control);
        Key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u"Autumn"_s);
        Key(Qt::Key_Home);
        Key(Qt::Key_Right);
        Key(Qt::Key_Right);
        QTest::keyClicks(QApplication::focusWidget(), u"XY"_s);
        EXPECT_EQ(c.text(control), u"AuXYtumn"_s);
        EXPECT_EQ(c.cursor(control), 4);
        EXPECT_EQ(Table.FieldByName(u"title"_s).AsString(), u"AuXYtumn"_s);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(c.text(control), u"Autumn"_s) << "Ctrl+Z takes back what was typed last";
        EXPECT_EQ(Table.FieldByName(u"title"_s).AsString(), u"Autumn"_s);

        Table.FieldByName(u"title"_s).SetAsString(u"Autumn Hat"_s);
        EXPECT_EQ(c.text(control), u"Autumn Hat"_s) << "a change from outside";
        Other->setFocus();
        EXPECT_EQ(c.text(control), u"Autumn Hat"_s);
        delete control;
    }
}

// A number is read as the user writes it: the locale's decimal separator,
// and "." too; the field's number shows in the locale's way once the edit
// ends. A text that is no number is refused when the edit ends: the field
// gets back its value of before, and a warning says why.
TEST_F(EditLinkFocusTest, ANumberIsReadAsTheUserWritesItOrRefused)
{
    struct TCase
    {
        bool german;
        QString typed;
        QVariant stored;
        QString shown;
    };
    const QVariant refused = 10.0;
    const TCase cases[] = {
        {false, u"12.50"_s, 12.5, u"12.5"_s},   {false, u"1e3"_s, 1000.0, u"1000"_s},
        {false, u"12,50"_s, refused, u"10"_s},  {false, u"-"_s, refused, u"10"_s},
        {false, u" "_s, QVariant(), QString()}, {true, u"12,50"_s, 12.5, u"12,5"_s},
        {true, u"12.50"_s, 12.5, u"12,5"_s},    {true, u"0,"_s, 0.0, u"0"_s},
        {true, u"1.000"_s, refused, u"10"_s},   {true, u"1.000,5"_s, refused, u"10"_s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.german ? " (German)" : " (C)"));
        std::optional<TestGermanLocale> german;
        if (c.german)
            german.emplace();
        TFDMemTable prices;
        OpenPrices(prices);
        TDataSource source {&prices};
        QLineEdit* edit = FocusPriceEdit(source);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.typed) << "as typed while the edit goes on";

        Other->setFocus();
        if (c.stored.isValid())
            EXPECT_EQ(prices.FieldByName(u"price"_s).Value(), c.stored);
        else
            EXPECT_TRUE(prices.FieldByName(u"price"_s).IsNull()) << "a blank text clears it";
        EXPECT_EQ(edit->text(), c.shown);
        if (c.stored == refused) {
            ASSERT_EQ(Notices->Notices.size(), 1);
            EXPECT_EQ(Notices->Notices.first().Kind, TMsgDlgType::mtWarning);
            EXPECT_EQ(Notices->Notices.first().Text,
                      u"\"%1\" is not a number; the value stays %2."_s.arg(c.typed, c.shown));
        } else {
            EXPECT_TRUE(Notices->Notices.isEmpty());
        }
        delete edit;
    }
}

// An edit ends with a post or a move to another record even while the user
// stays at the control and it shows the same value: a text refused after
// that goes back to the value the record holds, not to the one before the
// edit that ended.
TEST_F(EditLinkFocusTest, ATextRefusedAfterTheEditEndedKeepsTheRecordsValue)
{
    struct TCase
    {
        const char* name;
        std::function<void(TFDMemTable&)> endEdit;
    };
    const TCase cases[] = {
        {"the record is posted",
         [](TFDMemTable& APrices) {
             APrices.Post();
         }},
        {"another record with the same price",
         [](TFDMemTable& APrices) {
             APrices.Next();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFDMemTable prices;
        OpenPrices(prices);
        prices.Append();
        prices.FieldByName(u"price"_s).SetAsFloat(5);
        prices.Post();
        prices.First();
        TDataSource source {&prices};
        QLineEdit* edit = FocusPriceEdit(source);
        QTest::keyClicks(edit, u"5"_s);
        c.endEdit(prices);
        ASSERT_EQ(prices.State(), TDataSetState::Browse);
        ASSERT_EQ(edit->text(), u"5"_s);

        QTest::keyClicks(edit, u"x"_s);
        Other->setFocus();
        EXPECT_EQ(prices.FieldByName(u"price"_s).AsFloat(), 5);
        EXPECT_FALSE(prices.Modified());
        EXPECT_EQ(edit->text(), u"5"_s);
        ASSERT_EQ(Notices->Notices.size(), 1);
        EXPECT_EQ(Notices->Notices.first().Text, u"\"5x\" is not a number; the value stays 5."_s);
        delete edit;
    }
}

// A control destroyed while the user is at it ends no edit: it has no value
// left to read, and nothing is refused.
TEST_F(EditLinkFocusTest, AControlDestroyedWithTheFocusEndsNoEdit)
{
    TFDMemTable prices;
    OpenPrices(prices);
    TDataSource source {&prices};
    QLineEdit* edit = FocusPriceEdit(source);
    QTest::keyClicks(edit, u"12x"_s);
    delete edit;
    EXPECT_TRUE(Notices->Notices.isEmpty());
    EXPECT_EQ(prices.FieldByName(u"price"_s).AsFloat(), 10) << "the value of before the edit";
}
