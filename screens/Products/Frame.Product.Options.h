#pragma once

// TFrameProductOptions, the "Options" tab of the products screen: the
// current product's options and their values, read-only, from a
// TModelProductOptions of its own that asks the store.
//
// On the left, lOptions (150 wide) holds lbOptions, one row per option name
// ("list.item.menu", 32 high, with the hover look "list.item.menu.hover"),
// which grows with its rows (rows × 32, the footer lbButtons of 32 and 4)
// instead of scrolling; its footer holds "Add another option", which does
// nothing: options are changed in the store's own admin. On the right,
// edtOptionName shows the selected option's name after the caption "Option
// name" (the look "edit.with.label", whose "leftbuttons" part is 140 wide
// and holds the caption "label"), above lbValues, its values split at ",",
// 36 high each. Each refresh selects the first option; a product without
// options leaves both lists empty.
//
// The screen calls UpdateView with "ProductID" (and "ReloadData"). Main
// thread only; the Qt parent owns the frame, the frame its model.

#include "Frame.Base.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListWidget>

#include <memory>

class QPushButton;
class QListWidgetItem;
class TModelProductOptions;
class TQzEdit;

// A list with a strip of its own under its rows, inside its frame: the
// footer, which it owns. Main thread only.
class TListBoxWithFooter : public QListWidget
{
    Q_OBJECT

public:
    explicit TListBoxWithFooter(QWidget* AParent = nullptr);

    QWidget* Footer() const { return FFooter; }
    // AFooter becomes the footer, its height fixed at AHeight.
    void SetFooter(QWidget* AFooter, int AHeight);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void PlaceFooter();

    QPointer<QWidget> FFooter;
};

class TFrameProductOptions : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int COptionsWidth = 150;
    static constexpr int COptionsMarginRight = 10;
    static constexpr int COptionItemHeight = 32;
    static constexpr int CButtonsHeight = 32;
    static constexpr int COptionNameHeight = 36;
    static constexpr int COptionNameMarginBottom = 10;
    static constexpr int COptionNameLabelWidth = 140;
    static constexpr int CValueItemHeight = 36;

    static inline const QString CHotStyle = QStringLiteral("list.item.menu.hover");
    static inline const QString CItemStyle = QStringLiteral("list.item.menu");
    static inline const QString COptionNameStyle = QStringLiteral("edit.with.label");

    explicit TFrameProductOptions(QWidget* AOwner = nullptr);
    // Takes lbOptions off the hot-track service.
    ~TFrameProductOptions() override;

    // Registers the parts of the look "edit.with.label": "leftbuttons"
    // holding the caption "label".
    static void RegisterStyles();

    // "Options", "options".
    QString GetTitle() const override;
    QString GetImageName() const override;

    TModelProductOptions& Model() const { return *FModel; }
    TListBoxWithFooter* OptionsList() const { return lbOptions; }
    QListWidget* ValuesList() const { return lbValues; }
    TQzEdit* OptionNameEdit() const { return edtOptionName; }
    QPushButton* AddOptionButton() const { return btnAddOption; }

protected:
    void InitStyleLookups() override;
    // The model reads the options of "ProductID".
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    // The options list from the model's rows; the first is selected.
    void OptionsDataChanged();
    void AddOptionItem(const QString& AName);
    void UpdateOptionsHeight();
    void lbOptionsChange(QListWidgetItem* AItem);
    void ShowOptionValues(QListWidgetItem* AItem);
    void OptionNameApplyStyleLookup(QObject* ASender);

    QWidget* lOptions = nullptr;
    TListBoxWithFooter* lbOptions = nullptr;
    QWidget* lbButtons = nullptr;
    QPushButton* btnAddOption = nullptr;
    QWidget* lValues = nullptr;
    TQzEdit* edtOptionName = nullptr;
    QListWidget* lbValues = nullptr;
    const std::unique_ptr<TModelProductOptions> FModel;
};
