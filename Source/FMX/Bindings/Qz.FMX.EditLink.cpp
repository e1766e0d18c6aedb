#include "Qz.FMX.EditLink.h"

#include "Qz.Logs.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

TFieldEditLink::TFieldEditLink(QWidget* AControl, TDataSource* ASource, const QString& AFieldName)
    : TFieldEditLink(AControl)
{
    Bind(ASource, AFieldName);
}

TFieldEditLink::TFieldEditLink(QWidget* AControl)
    : QObject(AControl)
    , FControl(AControl)
    , FUserProperty(AControl->metaObject()->userProperty())
{
    QzAssert(FUserProperty.isValid(),
             QStringLiteral("%1 has no user property to bind")
                 .arg(QLatin1StringView(AControl->metaObject()->className())));
    const QMetaMethod signal = UserChangeSignal(*AControl, FUserProperty);
    const int slot = metaObject()->indexOfSlot("userChanged()");
    connect(AControl, signal, this, metaObject()->method(slot));
    if (auto* edit = qobject_cast<QLineEdit*>(AControl))
        connect(edit, &QLineEdit::editingFinished, this, &TFieldEditLink::editingFinished);
    // An editable combo's typed text is the value too, whether the list holds
    // it or not; its inline completion adds the rest of an item without a
    // user change, which the end of the edit takes.
    if (auto* combo = qobject_cast<QComboBox*>(AControl); combo && combo->lineEdit()) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, &TFieldEditLink::userChanged);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                &TFieldEditLink::comboEditingFinished);
    }
}

void TFieldEditLink::Bind(TDataSource* ASource, const QString& AFieldName)
{
    FDataLink.OnDataChange = [this](TFieldDataLink&) {
        if (!FStoring)
            ShowValue();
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
    if (!Edit()) {
        ShowValue();
        return;
    }
    try {
        // A line edit shows what the user is typing until the edit ends, not
        // the stored value ("19." stored as 19 would lose its point).
        const QScopedValueRollback storing(FStoring,
                                           qobject_cast<QLineEdit*>(FControl.data()) != nullptr);
        if (FDataLink.Modify(ControlValue()))
            FUnstored = false;
        else
            ShowValue();
    } catch (const EConvertError&) {
        // A text where a number belongs: in a line edit it may be one being
        // typed, which the end of the edit settles.
        if (qobject_cast<QLineEdit*>(FControl.data()))
            FUnstored = true;
        else
            ShowValue();
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TFieldEditLink.userChanged"));
        ShowValue();
    }
}

void TFieldEditLink::editingFinished()
{
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    if (FUnstored || (field && ControlValue().toString() != field->AsString()))
        ShowValue();
}

void TFieldEditLink::comboEditingFinished()
{
    const TField* field = FDataLink.Active() ? Field() : nullptr;
    if (field && ControlValue().toString() != field->AsString())
        userChanged();
}

void TFieldEditLink::ShowValue()
{
    FUnstored = false;
    if (!FControl)
        return;
    const QScopedValueRollback showing(FShowing, true);
    ShowFieldValue(FDataLink.Active() ? Field() : nullptr);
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
        FUserProperty.write(FControl, AField ? AField->AsString() : QString());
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
