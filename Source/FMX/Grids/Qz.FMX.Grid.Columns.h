#pragma once

// Column styles of the styled grid: the item delegates that draw and edit the
// cells of a column, registered by name (TGridColumnStyles) and chosen by a
// column's ColumnStyle.
//
// - TGridColumnDelegate, the base: knows its grid and the column of a cell;
//   lays the content out inside the column's padding and aligns it by the
//   grid's TextAlign.
// - TStringColumn ("StringColumn", the default): text cells, edited inline
//   with the editor the value's type calls for.
// - TCheckColumn ("CheckColumn"): a check box that commits its value to the
//   model the moment it is toggled, by a click anywhere in the cell or by
//   the space key, and then shows what the model holds, so that a change the
//   model refuses shows the stored value. A read-only or disabled column
//   stays as it is.
//
// Main thread only. A delegate belongs to its grid.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

class TColumn;
class TStyledGrid;

class TGridColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TGridColumnDelegate(TStyledGrid& AGrid);

    TStyledGrid& Grid() const { return FGrid; }
    // The grid's column of the cell; null when the grid has none for it.
    TColumn* Column(const QModelIndex& AIndex) const;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
    // The cell's rectangle less its column's padding.
    QRect ContentRect(const QRect& ACellRect, const QModelIndex& AIndex) const;

private:
    TStyledGrid& FGrid;
};

class TStringColumn : public TGridColumnDelegate
{
    Q_OBJECT

public:
    using TGridColumnDelegate::TGridColumnDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const override;
};

class TCheckColumn : public TGridColumnDelegate
{
    Q_OBJECT

public:
    using TGridColumnDelegate::TGridColumnDelegate;

    // The value the cell shows: its check state, or its value read as a
    // Boolean where the model gives no check state.
    static bool IsChecked(const QModelIndex& AIndex);

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;

protected:
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                     const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) override;

private:
    // Where the check box is drawn in a cell.
    QRect CheckRect(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const;
    void Toggle(QAbstractItemModel& AModel, const QModelIndex& AIndex);

    bool FChanging = false;
};

// Column styles by name, compared exactly.
class TGridColumnStyles
{
public:
    using TFactory = std::function<TGridColumnDelegate*(TStyledGrid& AGrid)>;

    TGridColumnStyles() = delete;

    // Replaces a style registered under the same name.
    static void Register(const QString& AName, TFactory AFactory);
    template <class T> static void Register(const QString& AName)
    {
        Register(AName, [](TStyledGrid& AGrid) { return new T(AGrid); });
    }
    static bool IsRegistered(const QString& AName);
    static QStringList Names();
    // A new delegate of the style for AGrid (its parent); a TStringColumn
    // when no style has that name.
    static TGridColumnDelegate* Create(const QString& AName, TStyledGrid& AGrid);
};
