/*
 * Links a vertical-grid row to a token edit. The row creates a TTokenEdit as its inline editor.
 * The value is read by joining the tokens with commas. It is written by clearing the edit and
 * adding each part between commas inside one Items update.
 */
#include "Qz.FMX.VerticalGrid.TokenProperties.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.TokenEdit.h"

#include <QtCore/QScopeGuard>

using namespace Qt::StringLiterals;

TVerticalGridRowTokenProperties::TVerticalGridRowTokenProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowProperties(ARow)
{
}

TCustomTokenEdit* TVerticalGridRowTokenProperties::TokenEdit() const
{
    // qobject_cast gives null both before an editor exists and when the inline editor is of
    // another class, so every caller tests the result.
    return qobject_cast<TCustomTokenEdit*>(InlineEditor());
}

QWidget* TVerticalGridRowTokenProperties::CreateInlineEditor()
{
    return new TTokenEdit;
}

void TVerticalGridRowTokenProperties::InlineEditorApplyStyleLookup(QObject* ASender)
{
    TVerticalGridRowProperties::InlineEditorApplyStyleLookup(ASender);
    // The input exists only while the edit is styled, so its border is turned off on each style
    // application, after the base class has done its part.
    if (const auto* edit = qobject_cast<TCustomTokenEdit*>(ASender); edit && edit->Edit())
        TControlHelper::HTryTurnOffBorder(edit->Edit());
}

QVariant TVerticalGridRowTokenProperties::GetValue() const
{
    QString value = u""_s;
    if (const TCustomTokenEdit* edit = TokenEdit()) {
        const TTokenStrings& items = edit->Items();
        for (int i = 0; i < items.Count(); ++i) {
            // The test is on the text built so far, not on the index, so an empty first token adds
            // no comma: tokens "" and "a" give "a".
            if (!value.isEmpty())
                value += u',';
            value += items.Get(i);
        }
    }
    return value;
}

void TVerticalGridRowTokenProperties::SetValue(const QVariant& AValue)
{
    TCustomTokenEdit* edit = TokenEdit();
    if (!edit)
        return;
    edit->Clear();
    TTokenStrings& items = edit->Items();
    items.BeginUpdate();
    // The guard ends the update on every exit, the early return for empty text included.
    const auto endUpdate = qScopeGuard([&items] { items.EndUpdate(); });
    const QString text = ValueAsText(AValue);
    if (text.isEmpty())
        return;
    // Parts are not trimmed; Add skips a part already present with A to Z ignoring case, so "a,A"
    // gives one token.
    for (const QString& part : text.split(u','))
        items.Add(part);
}
