#pragma once

// TFieldEditLink binds one editor control to one field of a data source's
// current record, through the control's USER property (QLineEdit::text,
// QPlainTextEdit::plainText, QComboBox::currentText, QAbstractSpinBox::value,
// QAbstractButton::checked) and its user-change signal: activated for a combo
// box, textEdited for a line edit, clicked for a button, else the notify
// signal of the USER property. An editable combo box also takes what is typed
// into it (textEdited of its line edit), and at the end of the edit a text its
// completion filled in.
//
// Showing the field's value never starts an edit. A user change first asks the
// link to enter edit mode (Edit); when the link is read-only or the data set
// refuses the edit, the control shows the stored value again instead of one
// the data lacks, otherwise the value goes into the field at once.
//
// What the user types stays as typed, for every kind of control: the field
// takes the value, and the control is not written to while the user is at it
// (from the focus coming into the control or a part of it, such as a combo's
// open list, until the edit ends), so its text, cursor, selection and undo
// history stay where the user left them. The control shows the field's value
// again when the value changes from outside (another record, a cancel, an
// answer written into the record), and when the edit ends while it shows
// another text than the stored form ("19." stored as 19 shows "19").
//
// The edit ends when the user ends it: Return in a line edit, the focus
// moving elsewhere in a way that ends an edit (Tab, a click into another
// editor or the grid), and the control's window being asked to close, which
// the link hears before the window's own handler saves what is pending
// (TUserEditWatch); a window whose close refuses the text stays open, the
// control showing the field's value, so that the user sees the refusal.
// Another window taking the focus (Alt+Tab, a dialog) or a popup opening
// ends nothing: back in the control, the user goes on where they were. At
// the end the control first takes what it holds of the typing (a sum in a
// number edit becomes its result, the text in a token edit's input becomes
// tokens), so that the field has it.
//
// A text bound to a number field is read as the user writes numbers: the
// locale's decimal separator, and "." as well where the locale's is another
// one, with an optional exponent and no group separators
// (TFormatSettings::ReadUserFloat); the field's number
// shows with the locale's separator. A text the field cannot take (a number
// being typed: "-", "10+"; or no number at all) stays while the user types,
// and meanwhile the field holds the value it had before the edit, so that
// nothing saves a number the control does not show; when the edit ends with
// such a text, the control shows that value again and the user is told why
// with a warning notice (TUserInput::TellRefused). Controls that make user
// changes themselves (the kit's combos) ask IsReadOnly and Edit before they
// announce a change.
//
// The link is a child of its control and dies with it; Of finds it. The data
// source may go first: the link then shows nothing and takes nothing. A link
// that shows and takes another value than the USER property's (a list filled
// from a lookup source) derives from it and overrides ShowFieldValue and
// ControlValue. Main thread only.

#include "Qz.Data.DataSet.h"
#include "Qz.FMX.UserInput.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <optional>

class TFieldEditLink : public QObject
{
    Q_OBJECT

public:
    // Binds AControl's USER property to AFieldName of ASource's current record
    // and shows the field's value at once. AControl must have a USER property.
    TFieldEditLink(QWidget* AControl, TDataSource* ASource, const QString& AFieldName);
    ~TFieldEditLink() override;

    // The link that observes AControl, or null.
    static TFieldEditLink* Of(const QWidget* AControl);

    QWidget* Control() const { return FControl; }
    TField* Field() const { return FDataLink.Field(); }

    // A read-only link shows the field but takes no user change.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }

    // True when no user change can reach the field: the link is read-only,
    // it has no open data set or no field, or the data set cannot be modified.
    bool IsReadOnly() const;
    // Puts the record into edit mode unless it is being edited already; false
    // when the link is read-only or the data set refuses (its BeforeEdit
    // raised), which leaves the data set as it was.
    bool Edit();
    // Shows the field's value in the control again.
    void Reset();

protected:
    // A link of a derived class: binds nothing yet, so that the derived
    // constructor calls Bind once it can show a value.
    explicit TFieldEditLink(QWidget* AControl);
    // Binds the link to AFieldName of ASource and shows the field's value.
    void Bind(TDataSource* ASource, const QString& AFieldName);
    // Shows the field's value in the control again (ShowFieldValue with the
    // field, null while the link has none); the control's change signals are
    // the link's own meanwhile.
    void ShowValue();
    // Puts AField's value (null: nothing) into the control.
    virtual void ShowFieldValue(const TField* AField);
    // The value the user gave the control.
    virtual QVariant ControlValue() const;

private slots:
    void userChanged();

private:
    static QMetaMethod UserChangeSignal(const QWidget& AControl, const QMetaProperty& AProperty);

    // The user is at the control: the focus came into it and the edit has
    // not been left since, though another window may hold the focus now.
    bool UserIsAtControl() const { return FUserEdit->UserIsAt(); }
    // The field's value when the record changed: shown unless the user is at
    // the control and the value is the one the control already stands for.
    void DataChanged();
    // The edit ended: the control takes what it holds of the typing, a text
    // the field cannot take is refused (false), another stored form than the
    // text is shown.
    bool EndEdit();
    // What the control holds of the user's typing and has yet to announce: a
    // sum in a number edit, a token edit's input, a combo's completion.
    void TakeTyping();
    // The field gets back its value of before the edit, where it holds
    // another one.
    void RestoreValueBeforeEdit();
    // The text the control shows for AField's value.
    QString FieldText(const TField* AField) const;
    // The control's value as the field takes it: a text in a number field
    // read as the user writes numbers. Raises EConvertError for a text that
    // is no number.
    QVariant FieldValueOf(const QVariant& AControlValue) const;
    // Tells the user that AText was refused and the field kept its value.
    void Refuse(const QString& AText) const;

    QPointer<QWidget> FControl;
    QMetaProperty FUserProperty;
    TFieldDataLink FDataLink;
    bool FReadOnly = false;
    // Set while the link writes into the control, whose change signals then
    // come from the link, not from the user.
    bool FShowing = false;
    // The control shows a text that did not go into the field.
    bool FUnstored = false;
    // Ends the edit when the user leaves the control; a child of the link.
    TUserEditWatch* FUserEdit;
    // Set while a user change goes into the field: the change comes back as
    // a change of the record, which the control is not told of.
    bool FStoring = false;
    // The field's value the control stands for: the one it showed last or
    // took from the user last.
    QVariant FControlFieldValue;
    // The field's value before the user's edit that goes on, from the first
    // user change after the control last showed the field or the record's
    // edit last ended.
    std::optional<QVariant> FValueBeforeEdit;
};
