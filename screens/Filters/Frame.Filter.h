#pragma once

// The filter panels of the list screens and the expander they are built from.
//
// TFrameFilter is the panel a list screen's drawer (TQzMultiView) holds: the
// title "Filters" with a close button, a free-text filter at the top of its
// content, and Clear and Apply at its foot. Its descendants (products,
// collections, locations) add the controls of their record kind below the
// filter text, in expanders, and map them to and from the list view model's
// filter criteria. The panel never queries anything itself:
// - Apply writes the controls into the criteria, closes the drawer and sends
//   the kind's refresh message (GetRefreshMessageClass) through the default
//   message manager, which the list view model answers by going back to its
//   first page and refreshing;
// - Clear empties the controls (ClearControls), then does what Apply does;
// - Close only closes the drawer: the criteria stay as they were.
// Each of the three sends the statistics click event of the panel's class
// and the button's name without its leading "btn" ("Apply", "Clear",
// "Close").
//
// Made with a drawer as its owner, the panel fills the drawer and follows
// it: once the drawer is all the way in, the drawer's shadow is switched on,
// the choice lists are filled (FillLists; a descendant whose data are not
// there yet leaves IsLoaded false and is asked again at the next opening)
// and the criteria in force are shown (CriteriaToControls), so that typing
// that was closed away without Apply is gone; once the drawer is all the way
// out, its shadow is switched off. The drawer's shadow is the application's
// drop shadow, which the panel gives the drawer (switched off) when the
// drawer has no graphics effect of its own.
//
// Main thread only. Made by TViewFactory. The drawer owns the panel; the
// criteria belong to the list view model, which outlives the panel, and are
// not owned here.

#include "Frame.Base.h"
#include "Qz.API.Types.h"
#include "Qz.FMX.Styles.h"
#include "Qz.Messaging.h"
#include "Shopify.FMX.MultiView.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TQzEdit;
class TShopifyFilterCriteria;
class TStylePath;

// A titled box whose content folds away under its caption: the header part
// "header" (a label holding the caption, CHeaderHeight high) with the arrow
// "arrow" at its right end, and the content part "content" below it. A click
// on the header folds or unfolds the content, and the box is exactly as high
// as the header, with ContentSize below it while it is expanded. It starts
// expanded. Default lookup "expanderstyle"; the filter panels use
// "expander.right". Main thread only.
class TExpander : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(bool IsExpanded READ IsExpanded WRITE SetIsExpanded)
    Q_PROPERTY(int ContentSize READ ContentSize WRITE SetContentSize)

public:
    static constexpr int CHeaderHeight = 25;
    static constexpr int CArrowSize = 16;

    explicit TExpander(QWidget* AParent = nullptr);
    ~TExpander() override;

    QString Text() const;
    void SetText(const QString& AValue);
    // The caption's label; its font is the caption's.
    QLabel* Header() const { return FHeader; }
    // Where the expander's controls go; its layout puts them side by side.
    QWidget* Content() const { return FContent; }

    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool AValue);
    int ContentSize() const { return FContentSize; }
    void SetContentSize(int AValue);

signals:
    void applyStyleLookup();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void UpdateHeight();

    QLabel* FHeader;
    TStylePath* FArrow;
    QWidget* FContent;
    bool FIsExpanded = true;
    int FContentSize = 0;
};

class TFrameFilter : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr QSize CFrameSize {350, 560};
    static constexpr int CMargin = 24;
    static constexpr int CBarHeight = 32;
    static constexpr int CBarSpacing = 16;
    static constexpr int CButtonWidth = 80;
    static constexpr int CTitleFontSize = 20;
    static constexpr int CFilterHeight = 40;
    static constexpr int CExpanderHeight = 64;
    static constexpr int CExpanderContentSize = 39;
    // The caption of a "Status" expander.
    static constexpr int CStatusFontSize = 15;
    // Of the choice lists in the expanders: their height, the height of an
    // item of their open lists, and the space above them.
    static constexpr int CListHeight = 28;
    static constexpr int CListTopMargin = 10;

    // With a drawer as AOwner, the panel fills the drawer and follows its
    // shown and hidden events.
    explicit TFrameFilter(QWidget* AOwner = nullptr);

    // Then shows the panel inside its drawer.
    void AfterConstruction() override;

    // Keeps ACriteria as the criteria the panel writes and shows when the
    // panel accepts it (AcceptsCriteria); other criteria are refused and the
    // panel keeps what it had. Each list screen calls it once, with its view
    // model's criteria.
    void SetCriteria(TShopifyFilterCriteria* ACriteria);
    TShopifyFilterCriteria* FilterCriteria() const { return FFilterCriteria; }
    // The drawer that owns the panel; null when it has none.
    TQzMultiView* MultiView() const { return FMultiView; }
    // The choice lists have been filled.
    bool IsLoaded() const { return FIsLoaded; }

protected:
    void InitStyleLookups() override;

    // The class of the message that asks the kind's list to be read again.
    virtual TClassOf<TMessage> GetRefreshMessageClass() const = 0;
    // Fills the choice lists and sets IsLoaded once they are; nothing here.
    virtual void FillLists() { }
    // The panel works with these criteria: any here.
    virtual bool AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const;
    // Empties the filter text; descendants empty their own controls too.
    virtual void ClearControls();
    // The controls into the criteria, and back; nothing here.
    virtual void ControlsToCriteria() { }
    virtual void CriteriaToControls() { }

    // ControlsToCriteria, closes the drawer, sends the refresh message.
    void ApplyFilter();
    // The statistics click event of the panel's class and the name of
    // ASender, a button, without its leading "btn" (any letter case); nothing
    // for another sender or an empty name.
    void SendButtonClick(QObject* ASender);

    void SetIsLoaded(bool AValue) { FIsLoaded = AValue; }
    // A new expander below the controls lContent holds: CExpanderHeight high,
    // CExpanderContentSize of content, style "expander.right"; its controls
    // go CListTopMargin below the header. A caption size above 0 is the
    // caption's font size in pixels.
    TExpander* AddExpander(const QString& AName, const QString& ACaption, int ACaptionFontSize = 0);

    QWidget* lHeader = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* btnClose = nullptr;
    QWidget* lContent = nullptr;
    TQzEdit* edtFilter = nullptr;
    QWidget* lFooter = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnApply = nullptr;

private:
    void btnApplyClick();
    void btnClearClick();
    void btnCloseClick();
    void MultiViewShown();
    void MultiViewHidden();
    // The drawer's shadow on or off, when it has one.
    void SetShadowEnabled(bool AValue) const;

    QVBoxLayout* FContentLayout = nullptr;
    bool FIsLoaded = false;
    QPointer<TQzMultiView> FMultiView;
    TShopifyFilterCriteria* FFilterCriteria = nullptr;
};
