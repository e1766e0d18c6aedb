/*
 * Provides TExpander, a header that folds its content away on a click, and TFrameFilter, the base
 * of the filter panels. TFrameFilter lays out a header with the title and close button, then a
 * content column with the filter edit and the expanders subclasses add through AddExpander, then a
 * footer with Clear and Apply. When its owner is a TQzMultiView, the frame places itself in that
 * drawer and shows itself after construction. Each time the drawer opens, it fills the subclass's
 * lists until they are loaded and copies the criteria into the controls. Apply and Clear copy the
 * controls into the criteria, close the drawer, send the subclass's refresh message and report the
 * click to analytics.
 */
#include "Frame.Filter.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Style.Path.h"
#include "Shopify.FMX.Glyphs.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.FilterCriteria.h"

#include <QtGui/QFont>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {

// Arrows up and down, path data in a 16 x 16 box: fold and unfold.
const QString CArrowUpPath = u"M3 10 L8 5 L13 10 L11.8 11.2 L8 7.4 L4.2 11.2 Z"_s;
const QString CArrowDownPath = u"M3 6 L8 11 L13 6 L11.8 4.8 L8 8.6 L4.2 4.8 Z"_s;

// A plain named container; the constructor gives it its layout.
QWidget* NewFilterLayout(const QString& AName, QWidget* AParent)
{
    auto* control = new QWidget(AParent);
    control->setObjectName(AName);
    return control;
}

// The close button passes an empty caption; Clear and Apply pass their captions.
QPushButton* NewFilterButton(const QString& AName, const QString& AText, QWidget* AParent)
{
    auto* button = new TStyledButton(AParent);
    button->setObjectName(AName);
    button->setText(AText);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------
// TExpander

TExpander::TExpander(QWidget* AParent)
    : TStyledWidget(AParent)
    , FHeader(new QLabel(this))
    , FArrow(new TStylePath(u"arrow"_s, FHeader))
    , FContent(new QWidget(this))
{
    FHeader->setObjectName(u"header"_s);
    FHeader->setTextFormat(Qt::PlainText);
    FHeader->setFixedHeight(CHeaderHeight);
    FHeader->setCursor(Qt::PointingHandCursor);
    // Header presses reach eventFilter, which toggles the content.
    FHeader->installEventFilter(this);
    // The up arrow is the one SetIsExpanded shows while expanded.
    FArrow->SetData(CArrowUpPath);
    FContent->setObjectName(u"content"_s);
    auto* contentLayout = new QHBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FHeader);
    layout->addWidget(FContent);
    for (QWidget* part : {static_cast<QWidget*>(FHeader), static_cast<QWidget*>(FArrow), FContent})
        AddStylePart(part);
    // Sets the fixed heights from the initial content size before the expander is first laid out.
    UpdateHeight();
}

TExpander::~TExpander()
{
    TComponentHelper::HDestroying(this);
}

QString TExpander::Text() const
{
    return FHeader->text();
}

void TExpander::SetText(const QString& AValue)
{
    FHeader->setText(AValue);
}

void TExpander::SetIsExpanded(bool AValue)
{
    // Returning when unchanged means the arrow and heights are redone only on a real toggle.
    if (FIsExpanded == AValue)
        return;
    FIsExpanded = AValue;
    FContent->setVisible(FIsExpanded);
    FArrow->SetData(FIsExpanded ? CArrowUpPath : CArrowDownPath);
    UpdateHeight();
}

void TExpander::SetContentSize(int AValue)
{
    // Negative sizes are clamped to 0.
    FContentSize = qMax(0, AValue);
    UpdateHeight();
}

void TExpander::UpdateHeight()
{
    FContent->setFixedHeight(FContentSize);
    // Collapsed, the expander is only its header; expanded, it is header plus content. With
    // FContentSize 80, for example, the expanded height is CHeaderHeight + 80.
    setFixedHeight(CHeaderHeight + (FIsExpanded ? FContentSize : 0));
}

bool TExpander::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Only a left press on the header toggles, and it is consumed so the label does not also
    // handle it; everything else goes to the base filter.
    if (AWatched == FHeader && AEvent->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        SetIsExpanded(!FIsExpanded);
        return true;
    }
    return TStyledWidget::eventFilter(AWatched, AEvent);
}

void TExpander::resizeEvent(QResizeEvent* AEvent)
{
    TStyledWidget::resizeEvent(AEvent);
    // The arrow sits at the header's right end, as far from it as from the
    // header's top.
    const int inset = (CHeaderHeight - CArrowSize) / 2;
    // For instance, were the header 40 high and the arrow 16, inset would be 12 and the arrow's
    // left edge would sit 28 from the header's right end.
    FArrow->setGeometry(FHeader->width() - CArrowSize - inset, inset, CArrowSize, CArrowSize);
}

// ---------------------------------------------------------------------------
// TFrameFilter

TFrameFilter::TFrameFilter(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    resize(CFrameSize);
    layout()->setContentsMargins(CMargin, CMargin, CMargin, CMargin);
    // clientLayout is used below without a check, so the layout TFrameBase gives lClient must be a
    // QVBoxLayout.
    auto* clientLayout = qobject_cast<QVBoxLayout*>(lClient->layout());

    lHeader = NewFilterLayout(u"lHeader"_s, lClient);
    lHeader->setFixedHeight(CBarHeight);
    auto* headerLayout = new QHBoxLayout(lHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    lblTitle = new QLabel(u"Filters"_s, lHeader);
    lblTitle->setObjectName(u"lblTitle"_s);
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(CTitleFontSize);
    lblTitle->setFont(titleFont);
    btnClose = NewFilterButton(u"btnClose"_s, QString(), lHeader);
    btnClose->setFixedSize(CBarHeight, CBarHeight);
    headerLayout->addWidget(lblTitle);
    headerLayout->addStretch();
    headerLayout->addWidget(btnClose);

    lContent = NewFilterLayout(u"lContent"_s, lClient);
    FContentLayout = new QVBoxLayout(lContent);
    FContentLayout->setContentsMargins(0, 0, 0, 0);
    FContentLayout->setSpacing(CBarSpacing);
    edtFilter = new TQzEdit(lContent);
    edtFilter->setObjectName(u"edtFilter"_s);
    edtFilter->setPlaceholderText(u"Filter"_s);
    edtFilter->setFixedHeight(CFilterHeight);
    FContentLayout->addWidget(edtFilter);
    // The closing stretch keeps the edit and the expanders packed at the top; AddExpander inserts
    // above it.
    FContentLayout->addStretch();

    lFooter = NewFilterLayout(u"lFooter"_s, lClient);
    lFooter->setFixedHeight(CBarHeight);
    auto* footerLayout = new QHBoxLayout(lFooter);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    btnClear = NewFilterButton(u"btnClear"_s, u"Clear"_s, lFooter);
    btnApply = NewFilterButton(u"btnApply"_s, u"Apply"_s, lFooter);
    for (QPushButton* button : {btnClear, btnApply})
        button->setFixedSize(CButtonWidth, CBarHeight);
    footerLayout->addWidget(btnClear);
    footerLayout->addStretch();
    footerLayout->addWidget(btnApply);

    clientLayout->addWidget(lHeader);
    clientLayout->addSpacing(CBarSpacing);
    clientLayout->addWidget(lContent, 1);
    clientLayout->addSpacing(CBarSpacing);
    clientLayout->addWidget(lFooter);

    connect(btnApply, &QPushButton::clicked, this, &TFrameFilter::btnApplyClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrameFilter::btnClearClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrameFilter::btnCloseClick);

    // Only with a TQzMultiView owner does the frame hook the drawer's shown and hidden signals,
    // place itself in the drawer's layout and later show itself; with any other owner, all drawer
    // steps are skipped.
    FMultiView = qobject_cast<TQzMultiView*>(AOwner);
    if (FMultiView) {
        connect(FMultiView, &TQzMultiView::shown, this, &TFrameFilter::MultiViewShown);
        connect(FMultiView, &TQzMultiView::hidden, this, &TFrameFilter::MultiViewHidden);
        FMultiView->layout()->addWidget(this);
        // A drawer with no graphics effect gets the drop shadow, turned off until the drawer
        // opens; a drawer that already has an effect keeps it.
        if (!FMultiView->graphicsEffect()) {
            TFormHelper::HSetDropShadowStyle(FMultiView);
            SetShadowEnabled(false);
        }
    }
}

void TFrameFilter::AfterConstruction()
{
    TFrameBase::AfterConstruction();
    // Showing here runs after the subclass constructors, so the controls they add exist by then.
    if (FMultiView)
        Show();
}

void TFrameFilter::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(btnClose, u"button.close"_s);
    TControlHelper::HSetStyleLookup(btnApply, u"button.green"_s);
    TControlHelper::HSetStyleLookup(edtFilter, u"edit.search"_s);
}

void TFrameFilter::SetCriteria(TShopifyFilterCriteria* ACriteria)
{
    // Criteria the subclass does not accept, null among them, are ignored and the current criteria
    // are kept.
    if (AcceptsCriteria(ACriteria) && ACriteria != FFilterCriteria)
        FFilterCriteria = ACriteria;
}

bool TFrameFilter::AcceptsCriteria(const TShopifyFilterCriteria* ACriteria) const
{
    return ACriteria != nullptr;
}

void TFrameFilter::ClearControls()
{
    edtFilter->clear();
}

void TFrameFilter::ApplyFilter()
{
    // The controls are copied into the criteria before the refresh message goes out, so its
    // receivers see the new values.
    ControlsToCriteria();
    if (FMultiView)
        FMultiView->HideMaster();
    // The subclass chooses the message class; a fresh message is made, sent through the default
    // manager and freed when this method returns.
    const std::unique_ptr<TMessage> message = GetRefreshMessageClass().Create();
    TMessageManager::DefaultManager().SendMessage(*message);
}

void TFrameFilter::SendButtonClick(QObject* ASender)
{
    const auto* button = qobject_cast<const QAbstractButton*>(ASender);
    if (!button)
        return;
    QString name = button->objectName();
    // Example: "btnApply" is reported as "Apply"; a name that is only "btn" becomes empty and
    // nothing is sent.
    if (name.startsWith(u"btn"_s, Qt::CaseInsensitive))
        name.remove(0, 3);
    if (!name.isEmpty())
        GoogleAnalyticTracker().SendClick(QString::fromLatin1(metaObject()->className()), name);
}

TExpander* TFrameFilter::AddExpander(const QString& AName, const QString& ACaption,
                                     int ACaptionFontSize)
{
    auto* expander = new TExpander(lContent);
    expander->setObjectName(AName);
    expander->SetText(ACaption);
    // A size of 0 or less keeps the header's own font.
    if (ACaptionFontSize > 0) {
        QFont font = expander->Header()->font();
        font.setPixelSize(ACaptionFontSize);
        expander->Header()->setFont(font);
    }
    expander->SetContentSize(CExpanderContentSize);
    expander->Content()->layout()->setContentsMargins(0, CListTopMargin, 0, 0);
    TControlHelper::HSetStyleLookup(expander, u"expander.right"_s);
    // Below what lContent holds, above its closing stretch.
    FContentLayout->insertWidget(FContentLayout->count() - 1, expander);
    return expander;
}

void TFrameFilter::btnApplyClick()
{
    ApplyFilter();
    SendButtonClick(btnApply);
}

void TFrameFilter::btnClearClick()
{
    // Clear resets the controls and then runs the same apply path, so clearing also refreshes the
    // screen.
    ClearControls();
    ApplyFilter();
    SendButtonClick(btnClear);
}

void TFrameFilter::btnCloseClick()
{
    // Close copies nothing into the criteria; edits not applied are overwritten from the criteria
    // the next time the drawer opens.
    if (FMultiView)
        FMultiView->HideMaster();
    SendButtonClick(btnClose);
}

void TFrameFilter::MultiViewShown()
{
    SetShadowEnabled(true);
    // Without criteria set through SetCriteria, opening only turns on the shadow, and the lists
    // and controls stay as they were.
    if (!FFilterCriteria)
        return;
    // FillLists runs on each opening until a subclass calls SetIsLoaded(true).
    if (!FIsLoaded)
        FillLists();
    CriteriaToControls();
}

void TFrameFilter::MultiViewHidden()
{
    SetShadowEnabled(false);
}

void TFrameFilter::SetShadowEnabled(bool AValue) const
{
    // FMultiView is used without a check: the constructor calls this only when it is set, and the
    // shown and hidden handlers run only from the drawer's signals. An effect other than a drop
    // shadow is left alone.
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(FMultiView->graphicsEffect()))
        shadow->setEnabled(AValue);
}
