#pragma once

// The property grid: a scroll area of name/value rows. Each row
// (TQzVerticalGridRow) shows a caption and an optional detail text in a
// names column on the left and a permanent inline editor on the right; the
// editor, and the row's value, belong to the row's properties object (the
// row-properties family, Qz.FMX.VerticalGrid.Properties). The keyed grid
// keeps every row under a text key, so that forms read and write values by
// key.
//
// Rows stack from the top, one pixel apart, as wide as the grid's viewport;
// each keeps its own height. A row's height follows its editor, at least
// RowMinHeight; with RowAutoHeight and a detail text shown it grows to fit
// caption and detail (it never shrinks that way). The names column is
// NamesColumnWidth wide, never below NamesColumnMinWidth; the user drags the
// divider ("devider") between the columns to resize it, within
// NamesColumnMinWidth and 0.7 of the row's width.
//
// Parts. A row builds "cell_name" (holding "cell_text", which holds the
// caption "text" and the "detail"), "devider" (reaching 5 pixels beyond its
// line on each side, so that it is easy to grab) and
// "cell_inplace_editor_space", over which the editor is placed. The grid
// builds "names_background" behind the names column and its "selection"
// (TVerticalGridSelection), which marks the selected row over the names
// column. Structure is built in code; the sheet gives the look.
//
// Ownership: the grid's content widget owns the rows (Qt parent); a row owns
// its properties object, which owns the editor. Deleting a row removes it
// from the grid and, in a keyed grid, its key. Main thread only.

#include "Qz.FMX.Styles.h"
#include "Qz.UITypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class TCustomVerticalGrid;
class TQzVerticalGridRow;
class TStyleShape;
class TVerticalGridRowProperties;

// The class of a row's properties object: makes one for a row (with its
// inline editor). RowPropertiesClass<T>() (Qz.FMX.VerticalGrid.Properties)
// gives the class of T.
using TVerticalGridRowPropertiesClass
    = std::unique_ptr<TVerticalGridRowProperties> (*)(TQzVerticalGridRow& ARow);

// The class of the rows a grid makes.
using TVerticalGridRowClass = TQzVerticalGridRow* (*)();

// The names of the parts the grid and its rows look for.
struct TVerticalGridPartNames
{
    static inline QString NamesBackground = QStringLiteral("names_background");
    static inline QString DetailsIndicator = QStringLiteral("details_indicator");
    static inline QString Devider = QStringLiteral("devider");
    static inline QString CellName = QStringLiteral("cell_name");
    static inline QString CellText = QStringLiteral("cell_text");
    static inline QString CellInplaceEditorSpace = QStringLiteral("cell_inplace_editor_space");
};

// What AddRow makes a row from. The setters change the record and return it,
// so that they chain: TVerticalGridRowParams::Default().SetCaption(u"Title"_s).
struct TVerticalGridRowParams
{
    QString FCaption;
    QString FDetails;
    QVariant FValue;
    bool FReadOnly = false;
    TVerticalGridRowPropertiesClass FPropertiesClass = nullptr;

    // Caption and details empty, value Unassigned, not read-only.
    static TVerticalGridRowParams Create(TVerticalGridRowPropertiesClass APropertiesClass);
    // Create with the edit row's class.
    static TVerticalGridRowParams Default();

    TVerticalGridRowParams& SetCaption(const QString& AValue) &;
    TVerticalGridRowParams SetCaption(const QString& AValue) &&;
    TVerticalGridRowParams& SetDetails(const QString& AValue) &;
    TVerticalGridRowParams SetDetails(const QString& AValue) &&;
    TVerticalGridRowParams& SetValue(const QVariant& AValue) &;
    TVerticalGridRowParams SetValue(const QVariant& AValue) &&;
    TVerticalGridRowParams& SetReadOnly() &;
    TVerticalGridRowParams SetReadOnly() &&;
};

// The mark of the selected row: a rectangle over the names column in the
// selection colour, as wide as the grid's names column (its own width without
// a grid) and one pixel less high than the selection. Takes no mouse input.
class TVerticalGridSelection : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor SelectionColor READ SelectionColor WRITE SetSelectionColor)

public:
    static constexpr TAlphaColor CDefaultSelectionColor = 0xFFB7B7B7;

    explicit TVerticalGridSelection(QWidget* AParent = nullptr);

    QColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(const QColor& AValue);

    // The grid above it, or null.
    TCustomVerticalGrid* VerticalGrid() const;
    TStyleShape* NamesSelectionArea() const { return FNamesSelectionArea; }

    // Fits the rectangle to the selection's size and the names column.
    void UpdateNamesSelectionArea();

protected:
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TStyleShape* FNamesSelectionArea;
    QColor FSelectionColor = QColor::fromRgba(CDefaultSelectionColor);
};

class TQzVerticalGridRow : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Detail READ Detail WRITE SetDetail)
    Q_PROPERTY(QString TagString READ TagString WRITE SetTagString)
    Q_PROPERTY(bool IsRequired READ IsRequired WRITE SetIsRequired)
    Q_PROPERTY(bool IsReadOnly READ IsReadOnly WRITE SetIsReadOnly)
    Q_PROPERTY(bool Selectable READ Selectable WRITE SetSelectable)
    Q_PROPERTY(bool IsHeading READ IsHeading)

public:
    static constexpr int CDefaultWidth = 200;
    static constexpr int CDefaultHeight = 28;

    explicit TQzVerticalGridRow(QWidget* AParent = nullptr);
    ~TQzVerticalGridRow() override;

    // The caption.
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    // The detail text under the caption.
    QString Detail() const { return FDetail; }
    void SetDetail(const QString& AValue);
    // The key in a keyed grid.
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue) { FTagString = AValue; }
    // Marks the caption with " *".
    bool IsRequired() const { return FIsRequired; }
    void SetIsRequired(bool AValue);
    // The row's own read-only flag; a change updates the editor.
    bool IsReadOnly() const { return FIsReadOnly; }
    void SetIsReadOnly(bool AValue);
    // Only a selectable row can be the grid's selected row.
    bool Selectable() const { return FSelectable; }
    void SetSelectable(bool AValue);
    // A heading: the row's properties make no editor (a group's row). The
    // sheet gives such a row the look of a heading rather than of an empty
    // field: TQzVerticalGridRow[IsHeading="true"].
    bool IsHeading() const;

    TCustomVerticalGrid* Grid() const;
    TVerticalGridRowPropertiesClass RowPropertiesClass() const { return FRowPropertiesClass; }
    void SetRowPropertiesClass(TVerticalGridRowPropertiesClass AValue)
    {
        FRowPropertiesClass = AValue;
    }
    TVerticalGridRowProperties* Properties() const { return FRowProperties.get(); }

    // Makes the properties object when there is none yet (the grid's
    // OnGetRowProperties, else the row's properties class), writes AValue into
    // the editor, looks the row's style up (the grid's default item style, as
    // OnNeedItemStyleLookup may change it) and realigns the row.
    virtual void ReInit(const QVariant& AValue);
    // The properties object's editor, or null.
    QWidget* GetInlineEditor() const;
    // The properties object's value; Unassigned without one.
    QVariant GetValue() const;

    // The grid's OnGetRowProperties, or null.
    std::unique_ptr<TVerticalGridRowProperties> DoGetRowProperties();
    // Raises the grid's OnConfigRowControl with the editor.
    void DoConfigRowControl();
    // Selectable unless read-only; the properties enable or disable the editor.
    void UpdateReadOnly();
    // The row's own flag or the grid's IsReadOnly.
    bool IsRowReadOnly() const;
    // The grid shows details, the row has its detail part and a detail text.
    bool HasDetails() const;
    bool IsRowAutoHeight() const;

    // The height, at least RowMinHeight; with automatic height and details,
    // what caption and detail need (CalcAutoSize).
    void RecalcHeight();
    // The height caption and detail need at their widths (never less than the
    // current height or RowMinHeight); places them as a centred block.
    float CalcAutoSize();
    // A names-column width for a divider at AX: at least NamesColumnMinWidth,
    // at most 0.7 of the row's width.
    float ClampNamesWidth(float AX) const;

    void SetHeight(int AValue);
    // Places the parts and the editor for the row's size and the names
    // column, then RecalcHeight.
    void Realign();

signals:
    void applyStyleLookup();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void ApplyStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void DeviderMouseDown();
    void DeviderMouseMove(float AX);
    void DeviderMouseUp(float AX);
    void PlaceParts();
    void UpdateTextPart();
    // Shows the detail, and wraps both texts, as HasDetails and the automatic
    // height say.
    void UpdateDetailParts();
    float NamesColumnWidth() const;
    float RowMinHeight() const;

    bool FIsRequired = false;
    bool FIsReadOnly = false;
    bool FSelectable = true;
    // Off while the row applies its style: no automatic height meanwhile.
    bool FCalcAutoSize = true;
    bool FResizeNamesColumn = false;
    bool FRealigning = false;
    bool FRealignAgain = false;
    QString FText;
    QString FDetail;
    QString FTagString;
    QLabel* FTextObject;
    QLabel* FDetailText;
    QWidget* FCellName;
    QWidget* FCellText;
    QWidget* FDevider;
    QWidget* FInlineEditorSpace;
    TVerticalGridRowPropertiesClass FRowPropertiesClass = nullptr;
    std::unique_ptr<TVerticalGridRowProperties> FRowProperties;
};

class TCustomVerticalGrid : public TStyledWidget<QScrollArea>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    // ARowProperty starts null; a handler may make the row's properties
    // object (TVerticalGridRowProperties::Create<T>(*ARow)).
    using TOnGetRowPropertiesEvent
        = std::function<void(QObject* ASender, TQzVerticalGridRow* ARow,
                             std::unique_ptr<TVerticalGridRowProperties>& ARowProperty)>;
    using TOnConfigRowControlEvent
        = std::function<void(QObject* ASender, TQzVerticalGridRow* ARow, QWidget* AControl)>;
    // Raised just before a value is written into AControl, the row's editor;
    // AHandled is always false and the value is written in any case.
    using TOnSetRowControlValueEvent = std::function<void(
        QObject* ASender, TQzVerticalGridRow* ARow, QWidget* AControl, bool AHandled)>;
    // ASender is the row; AValue the style lookup, which the handler may change.
    using TNotifyEventVarValue = std::function<void(QObject* ASender, QString& AValue)>;

    static constexpr int CDefaultNamesColumnMinWidth = 50;
    static constexpr float CDefaultNamesColumnWidth = 200;
    // A drag of the divider is followed while it moves less than this.
    static constexpr float CNamesColumnDragStep = 15;
    // The names column takes at most this share of a row.
    static constexpr float CNamesColumnMaxShare = 0.7f;

    explicit TCustomVerticalGrid(QWidget* AParent = nullptr);
    ~TCustomVerticalGrid() override;

    // Null when caption and details are both empty.
    virtual TQzVerticalGridRow* AddRow(const TVerticalGridRowParams& AParams);
    TQzVerticalGridRow* AddRow(const QString& ACaption, const QString& ADetail,
                               const QVariant& AValue,
                               TVerticalGridRowPropertiesClass ARowPropertiesClass);
    virtual TVerticalGridRowClass GetRowClass() const;

    int Count() const { return int(FRowList.size()); }
    TQzVerticalGridRow* Row(int AIndex) const;
    QList<TQzVerticalGridRow*> Rows() const { return FRowList; }
    // Deletes every row.
    void Clear();

    // The selected row; selecting a row that is not selectable changes nothing.
    TQzVerticalGridRow* Selected() const { return FSelected; }
    void SetSelected(TQzVerticalGridRow* ARow);
    int ItemIndex() const;
    void SetItemIndex(int AIndex);
    TVerticalGridSelection* Selection() const { return FSelection; }
    QWidget* NamesBackground() const { return FNamesBackground; }

    // Rows are laid out once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    bool IsReadOnly() const { return FIsReadOnly; }
    void SetIsReadOnly(bool AValue);
    bool ShowDetails() const { return FShowDetails; }
    void SetShowDetails(bool AValue);
    bool RowAutoHeight() const { return FRowAutoHeight; }
    void SetRowAutoHeight(bool AValue);
    float RowMinHeight() const { return FRowMinHeight; }
    void SetRowMinHeight(float AValue);
    int NamesColumnMinWidth() const { return FNamesColumnMinWidth; }
    void SetNamesColumnMinWidth(int AValue);
    // The larger of the width set and NamesColumnMinWidth.
    float NamesColumnWidth() const;
    virtual void SetNamesColumnWidth(float AValue);
    // The style lookup rows start from (empty: their default).
    QString DefaultItemStyle() const { return FDefaultItemStyle; }
    void SetDefaultItemStyle(const QString& AValue) { FDefaultItemStyle = AValue; }

    // The height that shows every visible row: rows with their margins, one
    // pixel between two rows, the content's margins and frame, and the grid's
    // own margins.
    int CalcContentHeight() const;

    TOnGetRowPropertiesEvent OnGetRowProperties;
    TOnConfigRowControlEvent OnConfigRowControl;
    TOnSetRowControlValueEvent OnSetRowControlValue;
    // Declared for forms that set it; the grid never raises it.
    TOnSetRowControlValueEvent OnRowControlChanged;
    TNotifyEventVarValue OnNeedItemStyleLookup;

    // A row's size or visibility changed: the rows are laid out again.
    void RowLayoutChanged();

signals:
    void applyStyleLookup();

protected:
    // While set, the grid's height follows its rows (CalcContentHeight).
    bool AutoHeigth() const { return FAutoHeigth; }
    void SetAutoHeigth(bool AValue);

    // Every row realigns and runs RecalcHeight, when RowAutoHeight is on.
    void RecalcRowAutoHeight();
    // Rows of a grid being destroyed go first, while the grid still hears
    // about them.
    void DestroyRows();

    bool viewportEvent(QEvent* AEvent) override;
    void ApplyStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    friend class TQzVerticalGridRow;

    void LayoutRows();
    void PlaceSelection();
    void RowDestroyed(QObject* ARow);
    void FocusChanged(QWidget* ANow);
    void RestyleRows();

    QWidget* FContent;
    QWidget* FNamesBackground;
    TVerticalGridSelection* FSelection;
    QList<TQzVerticalGridRow*> FRowList;
    QPointer<TQzVerticalGridRow> FSelected;
    int FUpdateCount = 0;
    bool FLayingOut = false;
    bool FLayoutPending = false;
    bool FDestroying = false;

    bool FIsReadOnly = false;
    bool FShowDetails = false;
    bool FRowAutoHeight = false;
    int FNamesColumnMinWidth = CDefaultNamesColumnMinWidth;
    float FNamesColumnWidth = CDefaultNamesColumnWidth;
    float FRowMinHeight = 0;
    bool FAutoHeigth = false;
    QString FDefaultItemStyle;
};

class TQzVerticalGrid : public TCustomVerticalGrid
{
    Q_OBJECT
    Q_PROPERTY(bool IsReadOnly READ IsReadOnly WRITE SetIsReadOnly)
    Q_PROPERTY(bool ShowDetails READ ShowDetails WRITE SetShowDetails)
    Q_PROPERTY(bool RowAutoHeight READ RowAutoHeight WRITE SetRowAutoHeight)
    Q_PROPERTY(float RowMinHeight READ RowMinHeight WRITE SetRowMinHeight)
    Q_PROPERTY(int NamesColumnMinWidth READ NamesColumnMinWidth WRITE SetNamesColumnMinWidth)
    Q_PROPERTY(float NamesColumnWidth READ NamesColumnWidth WRITE SetNamesColumnWidth)

public:
    explicit TQzVerticalGrid(QWidget* AParent = nullptr);
};

class TCustomKeyVerticalGrid : public TCustomVerticalGrid
{
    Q_OBJECT

public:
    explicit TCustomKeyVerticalGrid(QWidget* AParent = nullptr);
    ~TCustomKeyVerticalGrid() override;

    using TCustomVerticalGrid::AddRow;
    // Null, adding nothing, when the trimmed key is empty or taken; else the
    // row, kept under the trimmed key, which becomes its TagString.
    virtual TQzVerticalGridRow* AddRow(const QString& AKey, const TVerticalGridRowParams& AParams);
    // Deletes the row of the key.
    void RemoveRow(const QString& ARowKey);
    // Keys compare exactly. Null for a missing key.
    TQzVerticalGridRow* GetRow(const QString& ARowKey) const;
    // An invalid QVariant (Unassigned) for a missing key or a row without
    // properties.
    QVariant GetRowValue(const QString& ARowKey) const;
    // ReInit of the key's row; nothing for a missing key.
    void SetRowValue(const QString& ARowKey, const QVariant& AValue);
    QStringList Keys() const { return FRows.keys(); }

    // Keyed grids share the look of TQzVerticalGrid: "qzverticalgridstyle".
    QString GetDefaultStyleLookupName() const override;

private:
    QHash<QString, TQzVerticalGridRow*> FRows;
};

class TQzKeyVerticalGrid : public TCustomKeyVerticalGrid
{
    Q_OBJECT
    Q_PROPERTY(bool IsReadOnly READ IsReadOnly WRITE SetIsReadOnly)
    Q_PROPERTY(bool ShowDetails READ ShowDetails WRITE SetShowDetails)
    Q_PROPERTY(bool RowAutoHeight READ RowAutoHeight WRITE SetRowAutoHeight)
    Q_PROPERTY(float RowMinHeight READ RowMinHeight WRITE SetRowMinHeight)
    Q_PROPERTY(int NamesColumnMinWidth READ NamesColumnMinWidth WRITE SetNamesColumnMinWidth)
    Q_PROPERTY(float NamesColumnWidth READ NamesColumnWidth WRITE SetNamesColumnWidth)
    Q_PROPERTY(bool AutoHeigth READ AutoHeigth WRITE SetAutoHeigth)

public:
    explicit TQzKeyVerticalGrid(QWidget* AParent = nullptr);

    using TCustomKeyVerticalGrid::AutoHeigth;
    using TCustomKeyVerticalGrid::SetAutoHeigth;
};
