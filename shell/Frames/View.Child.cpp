/*
 * Implements the base of the store screens. The constructor adds a title header above lClient, a
 * hidden lChanges strip and a progress frame over the screen. AfterConstruction creates and
 * subscribes the view model and sets the title, then runs the inherited construction, then asks
 * the subclass for its bars. View-model messages drive the apply bar, refresh begin and end drive
 * the progress frame, and view updates refresh the pagination bar. Event filters on lChanges and
 * its children let FollowChanges show the strip only while a child is shown; resizeEvent pins it
 * to the bottom edge.
 */
#include "View.Child.h"

#include "Qz.FMX.Analytics.Google.h"
#include "Shopify.ViewModel.h"

#include <QtCore/QEvent>
#include <QtGui/QFont>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

TChildView::TChildView(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // No bottom margin: lClient reaches the screen's lower edge, where lChanges is laid over it.
    layout->setContentsMargins(CMargin, CMargin, CMargin, 0);

    lHeader = new QWidget(this);
    lHeader->setObjectName(QStringLiteral("lHeader"));
    lHeader->setFixedHeight(CHeaderHeight);
    auto* headerLayout = new QHBoxLayout(lHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    LabelTitle = new QLabel(QStringLiteral("Child Title"), lHeader);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setWordWrap(false);
    QFont titleFont = LabelTitle->font();
    titleFont.setPixelSize(CTitleFontSize);
    LabelTitle->setFont(titleFont);
    headerLayout->addWidget(LabelTitle);
    headerLayout->addStretch();
    // Index 0 puts the header above lClient; the spacing at index 1 leaves 16 px between them.
    layout->insertWidget(0, lHeader);
    layout->insertSpacing(1, CMargin);

    lChanges = new QWidget(this);
    lChanges->setObjectName(QStringLiteral("lChanges"));
    // The filter on lChanges sees children being added and removed, which is how their own show
    // and hide events are reached.
    lChanges->installEventFilter(this);
    lChanges->hide();

    // The progress frame is parented to the screen itself, so it covers the whole screen, header
    // included.
    FProgress = TViewFactory::Create<TFrameProgress>(this);
}

TChildView::~TChildView()
{
    // QPointer::data() is null once a bar has been destroyed elsewhere, and deleting null does
    // nothing.
    delete FApplyChangesView.data();
    delete FPaginationView.data();
    if (FViewModel) {
        // The listener is removed before the view model is freed, and FViewModelIntf is cleared so
        // it never points into a freed object.
        FViewModel->UnSubscribe(TQzMessageListenerEvent(this, &TChildView::OnViewModelMessaging));
        FViewModelIntf = nullptr;
        FViewModel.reset();
    }
    FProgress = nullptr;
}

void TChildView::AfterConstruction()
{
    // An empty class means no view model; FViewModel and FViewModelIntf then stay null, and every
    // use below checks for that.
    if (const TViewModelChildClass viewModelClass = GetViewModelClass();
        !viewModelClass.IsEmpty()) {
        FViewModel = viewModelClass.Create();
        FViewModel->Subscribe(TQzMessageListenerEvent(this, &TChildView::OnViewModelMessaging));
        FViewModelIntf = FViewModel.get();
    }
    if (const QString title = GetTitle(); !title.isEmpty())
        LabelTitle->setText(title);
    // GetTitle returning empty keeps "Child Title", so the label is hidden only when a subclass
    // sets an empty text itself.
    LabelTitle->setVisible(!LabelTitle->text().isEmpty());

    // The inherited construction runs after the view model exists, so the style and control hooks
    // it calls can use it.
    TFrameBase::AfterConstruction();

    FPaginationView = CreatePaginationView();
    FApplyChangesView = CreateApplyChangesView();
}

TViewModel* TChildView::GetViewModel() const
{
    return FViewModel.get();
}

TChildViewClass TChildView::GetChildViewClass(const QString& AViewName)
{
    return TChildViewClass::From(GetFrameViewClass(AViewName).Class());
}

void TChildView::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    TFrameBase::OnViewModelMessaging(AMsgID, AData);
    // Every other message has already been handled by the base; only an edit start or a save or
    // cancel changes the apply bar.
    if (AMsgID != TViewModelMessages::CEditBegan && AMsgID != TViewModelMessages::CChangesDone)
        return;
    if (!FApplyChangesView)
        return;
    // Without a view model there are no changes, so the bar is hidden.
    if (FViewModelIntf && FViewModelIntf->HasChanges())
        FApplyChangesView->Show();
    else
        FApplyChangesView->Hide();
}

void TChildView::DoShow()
{
    TFrameBase::DoShow();
    if (FViewModel)
        FViewModel->ActivateView();
    GoogleAnalyticTracker().SendScreen(QString::fromLatin1(metaObject()->className()));
}

void TChildView::DoViewBeginUpdate()
{
    // The veil goes up before the inherited begin-update work and, below, comes down only after
    // the end-update work.
    FProgress->Start(0, 0);
    TFrameBase::DoViewBeginUpdate();
}

void TChildView::DoViewEndUpdate()
{
    TFrameBase::DoViewEndUpdate();
    FProgress->Stop();
}

void TChildView::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    if (FPaginationView)
        FPaginationView->UpdateView();
}

bool TChildView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::ChildAdded:
        // The child may still be under construction: only watch it.
        if (AWatched == lChanges)
            static_cast<QChildEvent*>(AEvent)->child()->installEventFilter(this);
        break;
    // After a removal the remaining children are counted again; a newly added child is counted
    // once its ShowToParent arrives.
    case QEvent::ChildRemoved:
        if (AWatched == lChanges)
            FollowChanges();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Here the watched object is a child of lChanges, not lChanges itself.
        if (AWatched->parent() == lChanges)
            FollowChanges();
        break;
    default:
        break;
    }
    return TFrameBase::eventFilter(AWatched, AEvent);
}

void TChildView::FollowChanges()
{
    bool shown = false;
    for (const QObject* child : lChanges->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->isHidden())
            shown = true;
    // Nothing to do when the strip already matches, e.g. one child shown and lChanges already
    // visible.
    if (shown == !lChanges->isHidden())
        return;
    lChanges->setVisible(shown);
    // lChanges is outside the layout and overlaps lClient, so it is raised to stay on top of the
    // grid.
    if (shown)
        lChanges->raise();
}

void TChildView::resizeEvent(QResizeEvent* AEvent)
{
    TFrameBase::resizeEvent(AEvent);
    // For an 800 x 600 screen the strip lies at x 16, y 552, 768 wide and 48 high.
    lChanges->setGeometry(CMargin, height() - CChangesHeight, width() - 2 * CMargin,
                          CChangesHeight);
}
