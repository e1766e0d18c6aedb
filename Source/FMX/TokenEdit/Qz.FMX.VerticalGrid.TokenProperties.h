#pragma once

// The property-grid row kind whose editor is a token edit: the row's value is
// the tokens joined with "," (no comma before the first text, so an empty
// first token leaves none). Writing a value replaces the tokens with its parts
// between commas, untrimmed and empty ones included (a present text is added
// once), inside one update, so that it raises no OnChange; an empty or Null
// value gives no tokens. In the row the edit loses its border and its
// input's border too.
//
// The object belongs to its row, the editor to the object. Main thread only.

#include "Qz.FMX.VerticalGrid.Properties.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class TCustomTokenEdit;

class TVerticalGridRowTokenProperties : public TVerticalGridRowProperties
{
    Q_OBJECT

public:
    explicit TVerticalGridRowTokenProperties(TQzVerticalGridRow& ARow);

    // The editor, or null.
    TCustomTokenEdit* TokenEdit() const;

    QVariant GetValue() const override;
    void SetValue(const QVariant& AValue) override;

protected:
    // A new TTokenEdit, 200 x 120.
    QWidget* CreateInlineEditor() override;
    // The family's blending, then the input's border off.
    void InlineEditorApplyStyleLookup(QObject* ASender) override;
};
