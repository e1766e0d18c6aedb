/*
 * Gives each grid row a properties object that makes one inline editor widget, moves values
 * between it and QVariants as text, and dresses it to match the row. Creation runs in two phases:
 * the subclass constructor, then AfterConstruction, which calls the virtual CreateInlineEditor,
 * parents the editor to the row, sizes the row to it and applies the read-only state. Every write
 * goes through ValueAsText, so each kind parses or matches text rather than typed variants. The
 * combo kinds share a delegate wrapper that fixes list item heights, and the numeric edit kinds
 * pass committed text through TArithmeticExpression.
 */
#include "Qz.FMX.VerticalGrid.Properties.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.NumberBox.h"
#include "Qz.FMX.UserInput.h"
#include "Qz.FMX.VerticalGrid.Arithmetic.h"
#include "Qz.SysUtils.h"
#include "Qz.Variants.h"

#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QAbstractItemView>

namespace {

// Alpha zero: the background used for editors on editable rows.
constexpr TAlphaColor CTransparent = 0x00000000;

// Gives every item of a combo's drop-down list one height; the combo's own
// delegate still paints them.
class TItemHeightDelegate : public QAbstractItemDelegate
{
public:
    // Painting and item width stay with the wrapped delegate; only the height is replaced, so a
    // height of 32 makes every hint (inner width, 32).
    TItemHeightDelegate(QAbstractItemDelegate* AInner, int AHeight, QObject* AParent)
        : QAbstractItemDelegate(AParent)
        , FInner(AInner)
        , FHeight(AHeight)
    {
    }

    void SetHeight(int AValue) { FHeight = AValue; }

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override
    {
        if (FInner)
            FInner->paint(APainter, AOption, AIndex);
    }

    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const QSize inner = FInner ? FInner->sizeHint(AOption, AIndex) : QSize();
        return {inner.width(), FHeight};
    }

private:
    QPointer<QAbstractItemDelegate> FInner;
    int FHeight;
};

void SetItemHeight(QComboBox* ACombo, int AHeight)
{
    if (!ACombo)
        return;
    // The combo is already wrapped, so only the height changes; repeated calls never stack
    // wrappers around wrappers.
    if (auto* delegate = dynamic_cast<TItemHeightDelegate*>(ACombo->itemDelegate())) {
        delegate->SetHeight(AHeight);
        return;
    }
    // The combo keeps the delegate it had (its child), which still paints.
    ACombo->setItemDelegate(new TItemHeightDelegate(ACombo->itemDelegate(), AHeight, ACombo));
}

} // namespace

// ---------------------------------------------------------------------------
// TVerticalGridRowProperties

TVerticalGridRowProperties::TVerticalGridRowProperties(TQzVerticalGridRow& ARow)
    : FParent(&ARow)
{
}

TVerticalGridRowProperties::~TVerticalGridRowProperties()
{
    // The editor is also a Qt child of the row. Once the row has destroyed it, the QPointer is
    // null, and deleting null does nothing.
    delete FInlineEditor.data();
}

void TVerticalGridRowProperties::AfterConstruction()
{
    FInlineEditor = CreateInlineEditor();
    if (FInlineEditor) {
        // Only editors that declare this signal are connected, which keeps the string-based
        // connect from failing on other widget classes.
        if (FInlineEditor->metaObject()->indexOfSignal("applyStyleLookup()") >= 0)
            connect(FInlineEditor, SIGNAL(applyStyleLookup()), this,
                    SLOT(inlineEditorStyleApplied()));
        // An editor that has set its own size, like the memo's 80-pixel height, keeps it; others
        // take their size hint, which InitInlineEditor then copies into the row height.
        if (!FInlineEditor->testAttribute(Qt::WA_Resized))
            FInlineEditor->resize(FInlineEditor->sizeHint());
        // The editor must be in the row before InitInlineEditor hands it to the grid's
        // OnConfigRowControl.
        FInlineEditor->setParent(FParent);
        FInlineEditor->show();
    }
    InitInlineEditor();
}

void TVerticalGridRowProperties::InitInlineEditor()
{
    if (!FInlineEditor)
        return;
    // The row height follows the editor's height, so the size chosen in CreateInlineEditor decides
    // how tall the row is.
    FParent->SetHeight(FInlineEditor->height());
    TControlHelper::HSetMargins(FInlineEditor, GetInlineEditorMargins());
    // As the row's DoConfigRowControl and UpdateReadOnly do; the row holds
    // this object only once it has been made.
    TCustomVerticalGrid* grid = FParent->Grid();
    if (grid && grid->OnConfigRowControl)
        grid->OnConfigRowControl(grid, FParent, FInlineEditor);
    const bool readOnly = FParent->IsRowReadOnly();
    // A read-only row is also made unselectable.
    FParent->SetSelectable(!readOnly);
    SetEditorEnabled(!readOnly);
}

void TVerticalGridRowProperties::ApplyValue(const QVariant& AValue)
{
    if (!FInlineEditor)
        return;
    // The grid's hook runs before the value is written, so a handler that configures the editor
    // does so before SetValue replaces its content.
    DoSetRowControlValue();
    SetValue(AValue);
}

bool TVerticalGridRowProperties::DoSetRowControlValue()
{
    TCustomVerticalGrid* grid = FParent->Grid();
    if (grid && grid->OnSetRowControlValue)
        grid->OnSetRowControlValue(grid, FParent, FInlineEditor, false);
    return false;
}

void TVerticalGridRowProperties::SetEditorEnabled(bool AEnabled)
{
    if (!FInlineEditor)
        return;
    if (AEnabled) {
        // Tab focus is restored only on widgets this object took it from; a widget deleted
        // meanwhile is a null QPointer and is skipped.
        for (const QPointer<QWidget>& widget : std::as_const(FTabStops)) {
            if (widget)
                widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() | Qt::TabFocus));
        }
        FTabStops.clear();
    } else {
        // The editor's inner widgets too: a spin box's line edit is its own
        // stop in the focus chain.
        QList<QWidget*> widgets = FInlineEditor->findChildren<QWidget*>();
        widgets.prepend(FInlineEditor);
        for (QWidget* widget : widgets) {
            // Only widgets that still have Tab focus are recorded, so a second disable call adds
            // none and keeps the earlier list for the next enable.
            if (widget->focusPolicy() & Qt::TabFocus) {
                widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~Qt::TabFocus));
                FTabStops.append(widget);
            }
        }
    }
    TControlHelper::HTrySetBGColor(FInlineEditor, AEnabled ? CTransparent : ReadOnlyColor, true);
    if (FInlineEditor->metaObject()->indexOfProperty("readOnly") >= 0)
        FInlineEditor->setProperty("readOnly", !AEnabled);
    else
        FInlineEditor->setEnabled(AEnabled);
}

void TVerticalGridRowProperties::PlaceInlineEditor(QWidget* ASpace)
{
    if (!FInlineEditor || !ASpace || !ASpace->parentWidget())
        return;
    // With margins of 1, a space of 100x20 at row position (10,0) places the editor at (11,1) with
    // size 98x18.
    const QRectF space(ASpace->mapTo(FParent, QPoint(0, 0)), ASpace->size());
    const QMarginsF margins = TControlHelper::HGetMargins(FInlineEditor);
    FInlineEditor->setGeometry(
        space.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom())
            .toRect());
}

QVariant TVerticalGridRowProperties::GetValue() const
{
    return {};
}

void TVerticalGridRowProperties::SetValue(const QVariant& AValue)
{
    Q_UNUSED(AValue)
}

QMarginsF TVerticalGridRowProperties::GetInlineEditorMargins() const
{
    return {1, 1, 1, 1};
}

QString TVerticalGridRowProperties::ValueAsText(const QVariant& AValue)
{
    // Empty and Null are checked before the type, so they give "" whatever type id they carry.
    if (VarIsEmpty(AValue) || VarIsNull(AValue))
        return {};
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values are written with the user's format settings rather than QVariant's own
        // conversion.
        return TFormatSettings::Create().FloatToStr(AValue.toDouble());
    default:
        return AValue.toString();
    }
}

void TVerticalGridRowProperties::InlineEditorApplyStyleLookup(QObject* ASender)
{
    auto* control = qobject_cast<QWidget*>(ASender);
    if (!control)
        return;
    TControlHelper::HTryTurnOffBorder(control);
    // The first call's return value is kept as the editor style's own colour; the second call sets
    // the colour the row actually needs.
    FOldInplaceEditorColor = TControlHelper::HTrySetBGColor(control, CTransparent, true);
    TControlHelper::HTrySetBGColor(control, FParent->IsRowReadOnly() ? ReadOnlyColor : CTransparent,
                                   true);
}

void TVerticalGridRowProperties::inlineEditorStyleApplied()
{
    // sender() is the editor whose applyStyleLookup signal AfterConstruction connected.
    InlineEditorApplyStyleLookup(sender());
}

// ---------------------------------------------------------------------------
// TVerticalGridRowGroupProperties

TVerticalGridRowGroupProperties::TVerticalGridRowGroupProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

// ---------------------------------------------------------------------------
// TVerticalGridRowEditProperties

TVerticalGridRowEditProperties::TVerticalGridRowEditProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

QWidget* TVerticalGridRowEditProperties::CreateInlineEditor()
{
    auto* edit = new TQzEdit;
    // The signal is connected only when an alignment was set before this edit was made; each later
    // change of text settings puts the alignment back.
    if (EditTextAlign.HasValue()) {
        edit->SetTextAlign(EditTextAlign.Value());
        connect(edit, &TQzEdit::textSettingsChanged, this,
                [this, edit] { TextSettingsChanged(edit); });
    }
    return edit;
}

void TVerticalGridRowEditProperties::TextSettingsChanged(QObject* ASender)
{
    auto* edit = qobject_cast<TQzEdit*>(ASender);
    if (edit && EditTextAlign.HasValue())
        edit->SetTextAlign(EditTextAlign.Value());
}

QVariant TVerticalGridRowEditProperties::GetValue() const
{
    const TQzEdit* edit = Edit();
    return edit ? QVariant(edit->text()) : QVariant();
}

void TVerticalGridRowEditProperties::SetValue(const QVariant& AValue)
{
    if (TQzEdit* edit = Edit())
        edit->setText(ValueAsText(AValue));
}

// ---------------------------------------------------------------------------
// TVerticalGridRowMemoProperties

TVerticalGridRowMemoProperties::TVerticalGridRowMemoProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

QWidget* TVerticalGridRowMemoProperties::CreateInlineEditor()
{
    auto* memo = new TQzMemo;
    memo->SetWordWrap(true);
    // About four lines; forms set the heights they want.
    memo->resize(memo->sizeHint().width(), 80);
    return memo;
}

QVariant TVerticalGridRowMemoProperties::GetValue() const
{
    const auto* memo = qobject_cast<const TQzMemo*>(InlineEditor());
    return memo ? QVariant(memo->toPlainText()) : QVariant();
}

void TVerticalGridRowMemoProperties::SetValue(const QVariant& AValue)
{
    if (auto* memo = qobject_cast<TQzMemo*>(InlineEditor()))
        memo->setPlainText(ValueAsText(AValue));
}

// ---------------------------------------------------------------------------
// TVerticalGridRowCheckBoxProperties

TVerticalGridRowCheckBoxProperties::TVerticalGridRowCheckBoxProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

QWidget* TVerticalGridRowCheckBoxProperties::CreateInlineEditor()
{
    return new TQzCheckBox;
}

QVariant TVerticalGridRowCheckBoxProperties::GetValue() const
{
    const auto* box = qobject_cast<const TQzCheckBox*>(InlineEditor());
    return box ? QVariant(box->isChecked()) : QVariant();
}

void TVerticalGridRowCheckBoxProperties::SetValue(const QVariant& AValue)
{
    if (auto* box = qobject_cast<TQzCheckBox*>(InlineEditor()))
        box->setChecked(VarToBoolDef(ValueAsText(AValue), false));
}

// ---------------------------------------------------------------------------
// TVerticalGridRowNumberBoxProperties

TVerticalGridRowNumberBoxProperties::TVerticalGridRowNumberBoxProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

QWidget* TVerticalGridRowNumberBoxProperties::CreateInlineEditor()
{
    auto* box = new TQzNumberBox;
    box->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Keys and the wheel step it; without its frame the buttons would show
    // as bare bars.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Integer is the default value type; SetValueType switches to two decimals for Float.
    box->setDecimals(0);
    return box;
}

void TVerticalGridRowNumberBoxProperties::SetValueType(TNumValueType AValue)
{
    FValueType = AValue;
    if (auto* box = qobject_cast<TQzNumberBox*>(InlineEditor()))
        box->setDecimals(AValue == TNumValueType::Integer ? 0 : 2);
}

QVariant TVerticalGridRowNumberBoxProperties::GetValue() const
{
    const auto* box = qobject_cast<const TQzNumberBox*>(InlineEditor());
    return box ? QVariant(box->value()) : QVariant();
}

void TVerticalGridRowNumberBoxProperties::SetValue(const QVariant& AValue)
{
    auto* box = qobject_cast<TQzNumberBox*>(InlineEditor());
    if (!box)
        return;
    const QString text = ValueAsText(AValue);
    // Parsing follows the value type: for Integer, "2.5" is no whole number and gives 0.
    if (FValueType == TNumValueType::Integer)
        box->setValue(TQzStringHelper::ToIntegerDef(text, 0));
    else
        box->setValue(TFormatSettings::Create().StrToFloatDef(text, 0));
}

// ---------------------------------------------------------------------------
// TVerticalGridRowNumEditProperties

TVerticalGridRowNumEditProperties::TVerticalGridRowNumEditProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowEditProperties(ARow)
{
}

QWidget* TVerticalGridRowNumEditProperties::CreateInlineEditor()
{
    // This runs from AfterConstruction, once the object is fully built, so the float kind's
    // overriding GetFilterChar applies here.
    QWidget* editor = TVerticalGridRowEditProperties::CreateInlineEditor();
    if (auto* edit = qobject_cast<TQzEdit*>(editor)) {
        edit->SetFilterChar(GetFilterChar());
        edit->OnValidate = [this](QObject* ASender, QString& AText) {
            EditValidate(ASender, AText);
        };
    }
    return editor;
}

void TVerticalGridRowNumEditProperties::SetAllowCalc(bool AValue)
{
    FAllowCalc = AValue;
    UpdateEdit();
}

void TVerticalGridRowNumEditProperties::UpdateEdit()
{
    TQzEdit* edit = Edit();
    if (!edit)
        return;
    edit->SetFilterChar(GetFilterChar());
    if (FAllowCalc)
        edit->OnValidate = [this](QObject* ASender, QString& AText) {
            EditValidate(ASender, AText);
        };
    else
        edit->OnValidate = nullptr;
}

QString TVerticalGridRowNumEditProperties::GetFilterChar() const
{
    QString filter = QStringLiteral("1234567890");
    if (FAllowCalc)
        filter += QStringLiteral("+-*/");
    return filter;
}

void TVerticalGridRowNumEditProperties::EditValidate(QObject* ASender, QString& AText)
{
    Q_UNUSED(ASender)
    // A number as it stands ("-5", "1e-3") is no sum to work out.
    const TFormatSettings settings = TFormatSettings::Create();
    // Only sums are worked out: "-5" or "1e-3" contain operators but are numbers and stay as
    // typed, while "2+3*4" goes on.
    if (!TArithmeticExpression::ContainsOperator(AText) || settings.ReadUserFloat(AText))
        return;
    // Evaluate may throw EArithmeticError, which is not caught here, so AText keeps its text.
    // Otherwise "2+3*4" becomes "14", and "0.1+0.2" becomes "0.3" with the user's decimal
    // separator.
    AText = TArithmeticExpression::FormatResult(TArithmeticExpression::Evaluate(AText, settings),
                                                settings.DecimalSeparator);
}

// ---------------------------------------------------------------------------
// TVerticalGridRowIntEditProperties, TVerticalGridRowFloatEditProperties

TVerticalGridRowIntEditProperties::TVerticalGridRowIntEditProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowNumEditProperties(ARow)
{
}

TVerticalGridRowFloatEditProperties::TVerticalGridRowFloatEditProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowNumEditProperties(ARow)
{
}

QString TVerticalGridRowFloatEditProperties::GetFilterChar() const
{
    // With calculation on, the full key set is allowed. Without it, whichever of the four
    // operators the set holds are removed, including "+" and "-" as exponent signs.
    if (AllowCalc())
        return TUserInput::NumberKeys();
    QString filter = TUserInput::NumberKeys();
    for (const QChar op : {u'+', u'-', u'*', u'/'})
        filter.remove(op);
    return filter;
}

// ---------------------------------------------------------------------------
// TVerticalGridRowComboBoxProperties

TVerticalGridRowComboBoxProperties::TVerticalGridRowComboBoxProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

QWidget* TVerticalGridRowComboBoxProperties::CreateInlineEditor()
{
    auto* combo = new TQzComboBox;
    ::SetItemHeight(combo, FItemHeight);
    return combo;
}

void TVerticalGridRowComboBoxProperties::SetItemHeight(int AValue)
{
    FItemHeight = AValue;
    ::SetItemHeight(qobject_cast<QComboBox*>(InlineEditor()), AValue);
}

QVariant TVerticalGridRowComboBoxProperties::GetValue() const
{
    const auto* combo = qobject_cast<const QComboBox*>(InlineEditor());
    if (!combo)
        return {};
    const int index = combo->currentIndex();
    // No selection (index -1) reads as "".
    return index >= 0 ? combo->itemText(index) : QString();
}

void TVerticalGridRowComboBoxProperties::SetValue(const QVariant& AValue)
{
    if (auto* combo = qobject_cast<QComboBox*>(InlineEditor()))
        combo->setCurrentIndex(
            combo->findText(ValueAsText(AValue), Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// ---------------------------------------------------------------------------
// TVerticalGridRowComboEditProperties

TVerticalGridRowComboEditProperties::TVerticalGridRowComboEditProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

QWidget* TVerticalGridRowComboEditProperties::CreateInlineEditor()
{
    auto* combo = new TQzStyledComboEdit;
    ::SetItemHeight(combo, FItemHeight);
    return combo;
}

void TVerticalGridRowComboEditProperties::SetItemHeight(int AValue)
{
    FItemHeight = AValue;
    ::SetItemHeight(qobject_cast<QComboBox*>(InlineEditor()), AValue);
}

QVariant TVerticalGridRowComboEditProperties::GetValue() const
{
    const auto* combo = qobject_cast<const QComboBox*>(InlineEditor());
    return combo ? QVariant(combo->currentText()) : QVariant();
}

void TVerticalGridRowComboEditProperties::SetValue(const QVariant& AValue)
{
    auto* combo = qobject_cast<QComboBox*>(InlineEditor());
    if (!combo)
        return;
    const QString text = ValueAsText(AValue);
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    // setEditText must come after the index change, which would otherwise overwrite the text; this
    // way a text that is not in the list still shows.
    combo->setEditText(text);
}
