#pragma once

// TFrameApplyChanges: the bar a screen shows while its view model holds
// edits that are not saved, offering to save or discard them. A white card
// (pnlBack, "container.shadow") holds, from the left: the collapse button,
// the message "You have made changes. Do you want to discard or save them?",
// the discard button (the "path_delete" icon) and the save button (the
// "path_apply" icon, green). Save and discard call the view model's Save and
// Cancel, and are enabled exactly while the view model has changes: the bar
// looks again whenever it is given a view model, is shown, or hears a
// message from its view model.
//
// Collapsing leaves a 112-wide card at the bar's right end with only its
// buttons; the collapse button then expands it again. Only the card takes
// mouse clicks: the rest of the bar lets them through to what lies below.
//
// Main thread only. Made by TViewFactory. The view model belongs to the
// screen, which frees the bar first; the bar listens to its messages while
// it holds it.

#include "Frame.Base.h"

#include <QtCore/QString>

class IQzMessageListener;
class IViewModelChanges;
class QAction;
class QLabel;
class TQzStyledControl;
class TStyledButton;

class TFrameApplyChanges : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CHeight = 68;
    static constexpr int CPadding = 8;
    static constexpr int CSpacing = 6;
    static constexpr int CButtonWidth = 32;
    static constexpr int CShowHideWidth = 20;
    static constexpr int CShowHideMargin = 6;
    // Collapsed, the card is twice the button width plus 48.
    static constexpr int CCollapsedWidth = 2 * CButtonWidth + 48;
    static inline const QString CInfoText
        = QStringLiteral("You have made changes. Do you want to discard or save them?");

    explicit TFrameApplyChanges(QWidget* AOwner = nullptr);
    // Stops listening to the view model.
    ~TFrameApplyChanges() override;

    // The view model whose edits the bar saves or discards; null for none.
    void SetViewModel(IViewModelChanges* AViewModel);
    IViewModelChanges* ViewModel() const { return FViewModel; }

    // The card at the bar's right end, buttons only.
    bool IsCollapsed() const;

protected:
    void InitStyleLookups() override;
    // The icons of the save and discard buttons.
    void InitControls() override;
    // Then the buttons follow the view model.
    void DoShow() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

    // ASender's "ImgPath" takes the vector icon its tag string names, shown
    // only when there is one.
    void OnButtonApplyStyleLookup(TStyledButton* ASender);

    TQzStyledControl* pnlBack = nullptr;
    TStyledButton* btnApply = nullptr;
    TStyledButton* btnCancel = nullptr;
    TStyledButton* btnShowHide = nullptr;
    QLabel* txtInfo = nullptr;
    QAction* aApply = nullptr;
    QAction* aCancel = nullptr;
    QAction* aExpand = nullptr;
    QAction* aCollapse = nullptr;

private:
    void aApplyExecute();
    void aCancelExecute();
    void aExpandExecute();
    void aCollapseExecute();
    // Save and discard are enabled exactly while the view model has changes.
    void OnCanUpdate();
    void ViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData);
    // The new layout at once, so that the bar is in its new shape when the
    // click that collapsed or expanded it has been handled.
    void Relayout();
    // Only pnlBack takes the mouse.
    void UpdateMask();

    IViewModelChanges* FViewModel = nullptr;
    IQzMessageListener* FListener = nullptr;
    // The action btnShowHide runs: aCollapse, or aExpand while collapsed.
    QAction* FShowHideAction = nullptr;
};
