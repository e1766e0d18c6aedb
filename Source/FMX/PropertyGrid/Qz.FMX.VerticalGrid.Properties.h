#pragma once

// The row-properties family of the property grid: the strategy each row
// (TQzVerticalGridRow) delegates its value to. A properties object makes the
// row's inline editor, writes values into it and reads the value back, and
// blends the editor into the row: no border, a transparent background, grey
// (ReadOnlyColor) while the row is read-only, when the editor cannot be
// reached by Tab and its text cannot change (the "readOnly" property where the
// editor has one, else the editor is disabled).
//
// A row names its kind by class (TVerticalGridRowParams::FPropertiesClass,
// RowPropertiesClass<T>()) or gets an object from the grid's
// OnGetRowProperties. Objects are made only by Create<T> (two phases: the
// constructor, then AfterConstruction, which makes the editor through the
// virtual CreateInlineEditor, puts it into the row and initialises it).
//
// Writing a value takes any QVariant and reads it as text: Empty and Null
// give "", Booleans "True" and "False", numbers the user's format without
// group separators.
//
// A new kind derives from TVerticalGridRowProperties (or a kind below),
// declares a public constructor taking the row, and overrides
// CreateInlineEditor (a new editor without parent, or null), GetValue and
// SetValue, and where it needs to InlineEditorApplyStyleLookup (call the
// base first) and GetInlineEditorMargins. A kit editor's applyStyleLookup
// signal is connected to InlineEditorApplyStyleLookup.
//
// The object belongs to its row; the editor to the object (also a Qt child of
// the row). Main thread only.

#include "Qz.FMX.Edit.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Qz.Rest.JSON.h"
#include "Qz.UITypes.h"

#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <memory>

class TVerticalGridRowProperties : public QObject
{
    Q_OBJECT

public:
    // The editor's background on read-only rows: light grey.
    static constexpr TAlphaColor ReadOnlyColor = 0xFFE0E0E0;

    ~TVerticalGridRowProperties() override;

    // A new object of class T for ARow, with its editor in the row.
    template <class T>
    static std::unique_ptr<TVerticalGridRowProperties> Create(TQzVerticalGridRow& ARow)
    {
        std::unique_ptr<TVerticalGridRowProperties> properties(new T(ARow));
        properties->AfterConstruction();
        return properties;
    }

    TQzVerticalGridRow* Parent() const { return FParent; }
    QWidget* InlineEditor() const { return FInlineEditor; }
    // The editor style's own background, remembered when its style was
    // applied.
    TAlphaColor OldInplaceEditorColor() const { return FOldInplaceEditorColor; }

    // Row height := the editor's height; the editor's margins; the grid's
    // OnConfigRowControl; the row's read-only state.
    void InitInlineEditor();
    // DoSetRowControlValue, then SetValue; nothing without an editor.
    void ApplyValue(const QVariant& AValue);
    // Tab stop, background (transparent or ReadOnlyColor), and "readOnly"
    // where the editor has it, else the editor's enabled state.
    void SetEditorEnabled(bool AEnabled);
    // The editor over ASpace's rectangle (in row coordinates), inset by the
    // editor's margins; nothing without an editor or when ASpace has no parent.
    void PlaceInlineEditor(QWidget* ASpace);

    virtual QVariant GetValue() const;
    virtual void SetValue(const QVariant& AValue);
    // 1 on every side.
    virtual QMarginsF GetInlineEditorMargins() const;

    // The text Value is read as.
    static QString ValueAsText(const QVariant& AValue);

protected:
    explicit TVerticalGridRowProperties(TQzVerticalGridRow& ARow);

    // A new editor without parent, or null for a row without one.
    virtual QWidget* CreateInlineEditor() = 0;
    // No border; background transparent, or ReadOnlyColor while the row is
    // read-only.
    virtual void InlineEditorApplyStyleLookup(QObject* ASender);
    // Raises the grid's OnSetRowControlValue; false.
    virtual bool DoSetRowControlValue();
    // Makes the editor, puts it into the row and initialises it.
    virtual void AfterConstruction();

private slots:
    void inlineEditorStyleApplied();

private:
    TQzVerticalGridRow* FParent;
    QPointer<QWidget> FInlineEditor;
    TAlphaColor FOldInplaceEditorColor = 0;
    // The editor's widgets that Tab reached before the row turned read-only.
    QList<QPointer<QWidget>> FTabStops;
};

template <class T> TVerticalGridRowPropertiesClass RowPropertiesClass()
{
    return &TVerticalGridRowProperties::Create<T>;
}

// A heading row: no editor, value Unassigned, writing does nothing.
class TVerticalGridRowGroupProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowGroupProperties(TQzVerticalGridRow& ARow);

protected:
    QWidget* CreateInlineEditor() override { return nullptr; }
};

// A TQzEdit; the value is its text.
class TVerticalGridRowEditProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    // When set, the text alignment of every new edit row, held against
    // styles. Empty at start.
    static inline Nullable<TQzEdit::TTextAlign> EditTextAlign;

    explicit TVerticalGridRowEditProperties(TQzVerticalGridRow& ARow);

    TQzEdit* Edit() const { return qobject_cast<TQzEdit*>(InlineEditor()); }

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    QWidget* CreateInlineEditor() override;
    // Puts the alignment back to EditTextAlign.
    virtual void TextSettingsChanged(QObject* ASender);
};

// A TQzMemo that wraps words; the value is its text.
class TVerticalGridRowMemoProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowMemoProperties(TQzVerticalGridRow& ARow);

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    QWidget* CreateInlineEditor() override;
};

// A TQzCheckBox; the value is whether it is checked. A text other than a
// Boolean ("True", "False", any letter case) or a number leaves it unchecked.
// Like every editor it covers the row's editor space inside a margin of 1,
// so that a read-only row is grey to its left edge; the sheet insets the
// check mark as far as the other editors' text.
class TVerticalGridRowCheckBoxProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowCheckBoxProperties(TQzVerticalGridRow& ARow);

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    QWidget* CreateInlineEditor() override;
};

enum class TNumValueType
{
    Integer,
    Float
};

// A TQzNumberBox with its text aligned Leading; the value is its number.
// Integer: a text that is no whole number gives 0; Float (two decimals): a
// text that is no number in the user's format gives 0.
class TVerticalGridRowNumberBoxProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowNumberBoxProperties(TQzVerticalGridRow& ARow);

    TNumValueType ValueType() const { return FValueType; }
    void SetValueType(TNumValueType AValue);

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    QWidget* CreateInlineEditor() override;

private:
    TNumValueType FValueType = TNumValueType::Integer;
};

// An edit row that accepts digits and, while AllowCalc is on (the default),
// the operators "+-*/"; committing a text with an operator that is no number
// as it stands replaces it by its result in the user's format
// (TArithmeticExpression). A text the arithmetic refuses stays, and the fault
// goes to the exception hook.
class TVerticalGridRowNumEditProperties : public TVerticalGridRowEditProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowNumEditProperties(TQzVerticalGridRow& ARow);

    bool AllowCalc() const { return FAllowCalc; }
    // The edit's FilterChar and its validation follow.
    void SetAllowCalc(bool AValue);

    // "1234567890", then "+-*/" with AllowCalc.
    virtual QString GetFilterChar() const;

protected:
    QWidget* CreateInlineEditor() override;
    // With an operator in AText: evaluated with "." for the user's decimal
    // separator, AText := the result.
    virtual void EditValidate(QObject* ASender, QString& AText);

private:
    void UpdateEdit();

    bool FAllowCalc = true;
};

class TVerticalGridRowIntEditProperties : public TVerticalGridRowNumEditProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowIntEditProperties(TQzVerticalGridRow& ARow);
};

// Accepts "." and "," (and the user's decimal separator, should it be
// another), and an exponent, too: which of them make a number is for the
// field link to say (TFieldEditLink reads the user's separator, and "." as
// well), so that a separator it cannot read is refused visibly instead of
// being left out of the number.
class TVerticalGridRowFloatEditProperties : public TVerticalGridRowNumEditProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowFloatEditProperties(TQzVerticalGridRow& ARow);

    QString GetFilterChar() const override;
};

// A TQzComboBox with items 32 high; the value is the selected item's text
// ("" with none). Writing selects the item of exactly that text, or none.
class TVerticalGridRowComboBoxProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    static constexpr int CDefaultItemHeight = 32;

    explicit TVerticalGridRowComboBoxProperties(TQzVerticalGridRow& ARow);

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    QWidget* CreateInlineEditor() override;

private:
    int FItemHeight = CDefaultItemHeight;
};

// A TQzStyledComboEdit with items 32 high; the value is its text.
class TVerticalGridRowComboEditProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowComboEditProperties(TQzVerticalGridRow& ARow);

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    QWidget* CreateInlineEditor() override;

private:
    int FItemHeight = TVerticalGridRowComboBoxProperties::CDefaultItemHeight;
};
