#pragma once

// The adjust popup of a location's available quantity.
//
// TFrameInventoryAdjustQuantity (287 x 125) shows "Adjust by" and "New", two
// whole-number boxes that follow each other: Init(old) makes "New" the old
// quantity; typing in "Adjust by" makes "New" old + "Adjust by", typing in
// "New" makes "Adjust by" "New" - old, each without the other answering back.
// A hidden "Reason" combo keeps the store's reasons of a change (text, then
// the value each item carries), the first chosen; nothing reads it. "Apply"
// (green) closes its popup with mrOk, "Cancel" with mrCancel.
//
// TFrameInventoryAdjustQuantityPopup (287 x 133) holds the frame; each time
// it opens, "Adjust by" goes back to 0 and takes the focus.
//
// TNumberBoxModelFix is the number box of both: whole numbers from
// -2147483648 to 2147483647, no wheel. It takes the keys of the price box
// (TUserInput::NumberKeys; another key is refused with a tooltip) and reads
// its text as the price box does: a number in the user's format is read
// rounded to the nearest whole number (half away from zero) and is the box's
// value at once. The edit ends with Return or the focus leaving in a way that
// ends an edit (TUserInput::EndsEdit: not another window or a popup); then a
// sum becomes its result, and a text that is no number in range ("0,5" in
// the C locale, "-") is refused with a warning (TUserInput::TellRefused) and
// the box shows its value of before the edit again; the text shows the
// box's number. "Apply" applies what the boxes show: when the end of the edit
// (the click itself, which takes the focus) showed another text than the one
// typed ("2" for "1.5", "5" for "2+3", "0" for "-"), the popup stays open
// with it, and the next "Apply" applies it. An adjustment by 0 sends nothing.
//
// Main thread only. The popup owns its frame; the frame its controls.

#include "Frame.Base.h"
#include "Frame.Inventory.Popup.h"
#include "Qz.FMX.NumberBox.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <optional>

class QLabel;
class QPushButton;
class TQzComboBox;

class TNumberBoxModelFix : public TQzNumberBox
{
    Q_OBJECT

public:
    explicit TNumberBoxModelFix(QWidget* AParent = nullptr);

    // The value a typed text stands for: the number read in the user's
    // format, rounded; the box's value for a text that is no number.
    double valueFromText(const QString& AText) const override;
    QValidator::State validate(QString& AText, int& APos) const override;
    void fixup(QString& AText) const override;

    // The edit ends: the text shows the number it stands for, or, refused,
    // the box's value of before the edit.
    void Settle();
    // The value AValue that the code gives the box; what the user typed into
    // it before is no text of the box any more.
    void ShowValue(double AValue);
    // Whether the box shows another text than the user last typed into it;
    // asking forgets the typed text.
    bool TakeRewritten();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    // What the user last typed, while neither TakeRewritten nor ShowValue
    // has been called since.
    std::optional<QString> FTyped;
    // The box's value when the user began to type, until the edit ends.
    std::optional<double> FValueBeforeEdit;
};

class TFrameInventoryAdjustQuantity : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr QSize CSize {287, 125};
    static constexpr QSize CNumberBoxSize {100, 30};
    static constexpr int CRowGap = 8;

    explicit TFrameInventoryAdjustQuantity(QWidget* AOwner = nullptr);

    // OldValue := AValue; "New" := AValue.
    void Init(double AValue);
    // The quantity the popup was opened with.
    double OldValue() const { return FOldValue; }

    // "Adjust by" := 0, and it takes the focus with its text selected.
    void ResetAdjustBy();
    // Both boxes settled; false when one of them then shows another text
    // than the user had typed, which the user has yet to see before it
    // applies.
    bool ShowsWhatApplies();

    TNumberBoxModelFix* AdjustBy() const { return NumberBoxAdjQty; }
    TNumberBoxModelFix* NewQuantity() const { return NumberBoxNewQty; }
    TQzComboBox* Reason() const { return cbReason; }
    QPushButton* ApplyButton() const { return btnOk; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    void InitStyleLookups() override;

private:
    // A row of lClient: ACaption on the left, AControl on the right.
    QWidget* AddRow(const QString& AName, const QString& ACaption, QWidget* AControl);
    void NumberBoxAdjQtyChange();
    void NumberBoxNewQtyChange();

    QWidget* Layout1 = nullptr; // the row "Adjust by"
    QWidget* Layout2 = nullptr; // the row "New"
    QWidget* Layout3 = nullptr; // the row "Reason", hidden
    TNumberBoxModelFix* NumberBoxAdjQty = nullptr;
    TNumberBoxModelFix* NumberBoxNewQty = nullptr;
    TQzComboBox* cbReason = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    double FOldValue = 0;
};

class TFrameInventoryAdjustQuantityPopup : public TFrameInventoryPopup
{
    Q_OBJECT

public:
    static constexpr QSize CSize {287, 133};

    explicit TFrameInventoryAdjustQuantityPopup(QWidget* AParent);

    TFrameInventoryAdjustQuantity* Frame() const;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool CanApply() override;
};
