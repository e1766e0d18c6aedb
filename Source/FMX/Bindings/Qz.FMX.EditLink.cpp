#include "Qz.FMX.EditLink.h"

#include "Qz.DB.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.UserInput.h"
#include "Qz.Logs.h"
#include "Qz.SysUtils.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

bool HoldsDecimal(const TField& AField)
{
    return TFieldTypeHelper::IsFloat(AField.DataType());
}

} // namespace

TFieldEditLink::TFieldEditLink(QWidget* AControl, TDataSource* ASource, const QString& AFieldName)
    : TFieldEditLink(AControl)
{
    Bind(ASource, AFieldName);
}

TFieldEditLink::TFieldEditLink(QWidget* AControl)
    : QObject(AControl)
    , FControl(AControl)
    , FUserProperty(AControl->metaObject()->userProperty())
    , FUserEdit(new TUserEditWatch(
          *AControl, [this] { return EndEdit(); }, this))
{
    QzAssert(FUserProperty.isValid(),
             QStringLiteral("%1 has no user property to bind")
                 .arg(QLatin1StringView(AControl->metaObject()->className())));
    const QMetaMethod signal = UserChangeSignal(*AControl, FUserProperty);
    const int slot = metaObject()->indexOfSlot("userChanged()");
    connect(AControl, signal, this, metaObject()->method(slot));
    // Return ends a line edit's edit without the focus leaving it.
    if (auto* edit = qobject_cast<QLineEdit*>(AControl))
        connect(edit, &QLineEdit::returnPressed, this, &TFieldEditLink::EndEdit);
    // An editable combo's typed text is the value too, whether the list holds
    // it or not; its inline completion adds the rest of an item without a
    // user change, which the end of the edit takes.
    if (auto* combo = qobject_cast<QComboBox*>(AControl); combo && combo->lineEdit()) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, &TFieldEditLink::userChanged);
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this, &TFieldEditLink::EndEdit);
    }
}

void TFieldEditLink::Bind(TDataSource* ASource, const QString& AFieldName)
{
    FDataLink.OnDataChange = [this](TFieldDataLink&) {
        if (!FStoring)
            DataChanged();
    };
    FDataLink.SetFieldName(AFieldName);
    FDataLink.SetDataSource(ASource);
}

TFieldEditLink::~TFieldEditLink() = default;

TFieldEditLink* TFieldEditLink::Of(const QWidget* AControl)
{
    return AControl ? AControl->findChild<TFieldEditLink*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

bool TFieldEditLink::IsReadOnly() const
{
    const TDataSet* dataSet = FDataLink.DataSet();
    return FReadOnly || !FDataLink.Active() || !Field() || !dataSet->CanModify();
}

bool TFieldEditLink::Edit()
{
    if (IsReadOnly())
        return false;
    if (FDataLink.Editing())
        return true;
    try {
        FDataLink.DataSet()->Edit();
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TFieldEditLink.Edit"));
        return false;
    }
    return FDataLink.Editing();
}

void TFieldEditLink::Reset()
{
    ShowValue();
}

void TFieldEditLink::userChanged()
{
    if (FShowing || !FControl)
        return;
    // What follows from the user's change (the edit mode, the new value)
    // comes back as changes of the record, which the control has already.
    const QScopedValueRollback storing(FStoring, true);
    if (!Edit()) {
        ShowValue();
        return;
    }
    const TField* field = Field();
    if (!FValueBeforeEdit && field)
        FValueBeforeEdit = field->Value();
    try {
        if (FDataLink.Modify(FieldValueOf(ControlValue()))) {
            FUnstored = false;
            FControlFieldValue = Field()->Value();
        } else {
            ShowValue();
        }
    } catch (const EConvertError&) {
        // A text where a number belongs: in a control the user types into,
        // one being typed, or none, which the end of the edit settles.
        // Meanwhile the field holds its value of before, not the last number
        // the text was, which a save would send unseen.
        FUnstored = true;
        RestoreValueBeforeEdit();
        if (!FControl->testAttribute(Qt::WA_InputMethodEnabled))
            EndEdit();
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TFieldEditLink.userChanged"));
        ShowValue();
    }
}

void TFieldEditLink::DataChanged()
{
    // A post, a cancel or another record ends the edit even where the value
    // the control shows stays: a text refused later goes back to the value
    // the record holds then, not to one from before that edit.
    if (!FDataLink.Editing())
        FValueBeforeEdit.reset();
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    if (field && UserIsAtControl()
        && TField::ValueToText(field->Value()) == TField::ValueToText(FControlFieldValue))
        return;
    ShowValue();
}

bool TFieldEditLink::EndEdit()
{
    if (!FControl)
        return true;
    TakeTyping();
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    if (FUnstored) {
        const QString refused = ControlValue().toString();
        RestoreValueBeforeEdit();
        ShowValue();
        Refuse(refused);
        return false;
    }
    FValueBeforeEdit.reset();
    if (field && ControlValue().typeId() == QMetaType::QString
        && ControlValue().toString() != FieldText(field))
        ShowValue();
    return true;
}

void TFieldEditLink::TakeTyping()
{
    if (auto* tokens = qobject_cast<TCustomTokenEdit*>(FControl.data())) {
        tokens->TakeInput();
    } else if (auto* edit = qobject_cast<TQzEdit*>(FControl.data())) {
        edit->Validate();
    } else if (auto* combo = qobject_cast<QComboBox*>(FControl.data());
               combo && combo->lineEdit()) {
        const TField* field = FDataLink.Active() ? Field() : nullptr;
        if (field && ControlValue().toString() != field->AsString())
            userChanged();
    }
}

void TFieldEditLink::RestoreValueBeforeEdit()
{
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    if (!field || !FValueBeforeEdit)
        return;
    if (TField::ValueToText(field->Value()) != TField::ValueToText(*FValueBeforeEdit)) {
        const QScopedValueRollback storing(FStoring, true);
        try {
            FDataLink.Modify(*FValueBeforeEdit);
        } catch (const std::exception& E) {
            Log::Exception(E, QStringLiteral("TFieldEditLink.RestoreValueBeforeEdit"));
        }
    }
    FControlFieldValue = field->Value();
}

void TFieldEditLink::Refuse(const QString& AText) const
{
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    TUserInput::TellRefused(AText, FieldText(field),
                            field && TFieldTypeHelper::IsNumeric(field->DataType()));
}

void TFieldEditLink::ShowValue()
{
    FUnstored = false;
    FValueBeforeEdit.reset();
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    FControlFieldValue = field ? field->Value() : QVariant();
    if (!FControl)
        return;
    const QScopedValueRollback showing(FShowing, true);
    ShowFieldValue(field);
}

QString TFieldEditLink::FieldText(const TField* AField) const
{
    if (!AField)
        return {};
    if (HoldsDecimal(*AField) && !AField->IsNull())
        return TFormatSettings::Create().FloatToStr(AField->AsFloat());
    return AField->AsString();
}

void TFieldEditLink::ShowFieldValue(const TField* AField)
{
    const QVariant value = AField ? AField->Value() : QVariant();

    // A combo box selects the item of the value, and none for a value that is
    // not in its list, rather than keep the selection of another record.
    if (auto* combo = qobject_cast<QComboBox*>(FControl.data())) {
        const QString text = AField ? AField->AsString() : QString();
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        if (combo->isEditable())
            combo->setEditText(text);
        return;
    }
    if (FUserProperty.metaType().id() == QMetaType::QString) {
        FUserProperty.write(FControl, FieldText(AField));
        return;
    }
    QVariant converted = value;
    if (!converted.isValid() || converted.isNull() || !converted.convert(FUserProperty.metaType()))
        converted = QVariant(FUserProperty.metaType());
    FUserProperty.write(FControl, converted);
}

QVariant TFieldEditLink::ControlValue() const
{
    return FUserProperty.read(FControl);
}

QVariant TFieldEditLink::FieldValueOf(const QVariant& AControlValue) const
{
    const TField* field = Field();
    if (!field || !HoldsDecimal(*field) || AControlValue.typeId() != QMetaType::QString)
        return AControlValue;
    const QString text = AControlValue.toString();
    // A blank text clears the field.
    if (text.trimmed().isEmpty())
        return AControlValue;
    if (const std::optional<double> number = TFormatSettings::Create().ReadUserFloat(text))
        return *number;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QMetaMethod TFieldEditLink::UserChangeSignal(const QWidget& AControl,
                                             const QMetaProperty& AProperty)
{
    const QMetaObject* meta = AControl.metaObject();
    const char* signature = nullptr;
    if (qobject_cast<const QComboBox*>(&AControl))
        signature = "activated(int)";
    else if (qobject_cast<const QLineEdit*>(&AControl))
        signature = "textEdited(QString)";
    else if (qobject_cast<const QAbstractButton*>(&AControl))
        signature = "clicked(bool)";
    if (signature)
        return meta->method(meta->indexOfSignal(signature));
    return AProperty.notifySignal();
}
