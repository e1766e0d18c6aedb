#pragma once

// TFieldEditLink binds one editor control to one field of a data source's
// current record, through the control's USER property (QLineEdit::text,
// QComboBox::currentText, QAbstractSpinBox::value, QAbstractButton::checked)
// and its user-change signal: activated for a combo box, textEdited for a line
// edit, clicked for a button, else the notify signal of the USER property. An
// editable combo box also takes what is typed into it (textEdited of its line
// edit), and at the end of the edit a text its completion filled in.
//
// Showing the field's value never starts an edit. A user change first asks the
// link to enter edit mode (Edit); when the link is read-only or the data set
// refuses the edit, the control shows the stored value again instead of one
// the data lacks, otherwise the value goes into the field. A line edit's text
// that the field cannot hold (a number being typed: "-", "10+") stays while
// the user types; when the edit is finished (editingFinished) and its text
// still could not be stored, the line edit shows the stored value again. What
// a line edit's user types stays as typed while the field takes it ("19."
// stays, though the field holds 19); the end of the edit shows the stored
// value. Controls that make
// user changes themselves (the kit's combos) ask IsReadOnly and Edit before
// they announce a change.
//
// The link is a child of its control and dies with it; Of finds it. The data
// source may go first: the link then shows nothing and takes nothing. A link
// that shows and takes another value than the USER property's (a list filled
// from a lookup source) derives from it and overrides ShowFieldValue and
// ControlValue. Main thread only.

#include "Qz.Data.DataSet.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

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
    void editingFinished();
    void comboEditingFinished();

private:
    static QMetaMethod UserChangeSignal(const QWidget& AControl, const QMetaProperty& AProperty);

    QPointer<QWidget> FControl;
    QMetaProperty FUserProperty;
    TFieldDataLink FDataLink;
    bool FReadOnly = false;
    // Set while the link writes into the control, whose change signals then
    // come from the link, not from the user.
    bool FShowing = false;
    // The line edit shows a text that did not go into the field.
    bool FUnstored = false;
    // Set while a line edit's text goes into the field: the control is not
    // told of that change.
    bool FStoring = false;
};
