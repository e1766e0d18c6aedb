#pragma once

// The column style "ColumnStatus" (TColumnStatus): a product's status as a
// coloured word. The cell shows the status's display name ("Archived",
// "Draft", "Active"; any other text with its first letter capitalised and
// the rest lower-cased) at the leading edge, whatever the grid's alignment:
// grey for archived and blue for draft, in any letter case, green for active,
// empty and anything else. The colours are the cell's own, not the sheet's,
// and hold on a selected row too. The background, the selection and the
// focus are drawn as in every other column.
//
// Main thread only. The delegate belongs to its grid.

#include "Qz.FMX.Grid.Columns.h"
#include "Qz.UITypes.h"

#include <QtCore/QString>

class TColumnStatus : public TStringColumn
{
    Q_OBJECT

public:
    static inline const QString CStyleName = QStringLiteral("ColumnStatus");

    static constexpr TAlphaColor CArchivedColor = 0xFF65767C;
    static constexpr TAlphaColor CDraftColor = 0xFF1083EE;
    static constexpr TAlphaColor CActiveColor = 0xFF00A37D;

    using TStringColumn::TStringColumn;

    // The colour a status is drawn in.
    static TAlphaColor StatusColor(const QString& AStatus);

    // The status's display name.
    QString displayText(const QVariant& AValue, const QLocale& ALocale) const override;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
};
