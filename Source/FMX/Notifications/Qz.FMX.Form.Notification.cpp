/*
 * A frameless, always-on-top tool window that shows one notice (title, text and kind) and closes
 * itself when its timer fires. RegisterStyles installs the style builders once:
 * "notification.form" builds the parts, and each kind's icon lookup builds a glyph from path data.
 * ApplyNotification sets the title, the text and the form lookup on paClient.
 * paClientApplyStyleLookup then finds the parts by object name, routes their mouse events through
 * eventFilter and colours them by kind. showEvent starts the timer and the countdown ring; a drag,
 * a user resize or a click on the ring stops the timer, and only CloseNotification, destruction or
 * application shutdown lets a close through.
 */
#include "Qz.FMX.Form.Notification.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Animations.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.Notification.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// paClientApplyStyleLookup finds its parts only under this lookup; ApplyNotification compares
// against it to choose between setting the lookup and reapplying it.
const QString CFormLookup = u"notification.form"_s;
// Property names animated by name, so they must match the property names of the shape and of the
// window.
const QString CEndAngle = u"EndAngle"_s;
const QString CPlacementLeft = u"PlacementRectangleLeft"_s;
const QString CPlacementTop = u"PlacementRectangleTop"_s;

// Where the text lies inside the client: beside the icon, below the header.
const QMarginsF CTextMargins(62, 32, 12, 10);
// Applied as the window's contents margins; AlignControls places lMain inside contentsRect, so
// this is the gap between the window edge and the client.
constexpr int CPadding = 4;
// The default interval of the close timer, until a notice gives its own.
constexpr int CDefaultTimerInterval = 1000;

// The look of a kind: its brush, the style lookup of its icon, and the icon's
// path data (16 x 16, filled even-odd, so inner figures are cut out).
struct TKindStyle
{
    // Brush is a style brush name read by ApplyKindColors, Icon a lookup registered in
    // RegisterStyles and set on the icon area by UpdateIcon, and PathData is what that lookup's
    // glyph draws.
    QString Brush;
    QString Icon;
    QString PathData;
};

// The ring shared by three kinds; each appends its inner figure, which the even-odd fill cuts out
// of the disc.
const QString CCircle = u"M8 0.5 C12.142 0.5 15.5 3.858 15.5 8 C15.5 12.142 12.142 15.5 8 15.5 "
                        u"C3.858 15.5 0.5 12.142 0.5 8 C0.5 3.858 3.858 0.5 8 0.5 Z"_s;

// Only the four listed kinds get a look.
TKindStyle KindStyleOf(TMsgDlgType AKind)
{
    switch (AKind) {
    case TMsgDlgType::mtWarning:
        return {u"notification.warning"_s, u"notification.icon.warning"_s,
                u"M8 0.8 L15.6 14.6 H0.4 Z M7.1 5.2 H8.9 V10.2 H7.1 Z M7.1 11.2 H8.9 V13 H7.1 Z"_s};
    case TMsgDlgType::mtError:
        return {u"notification.error"_s, u"notification.icon.error"_s,
                CCircle
                    + u" M5.2 4.1 L8 6.9 L10.8 4.1 L11.9 5.2 L9.1 8 L11.9 10.8 L10.8 11.9 L8 9.1 "
                      u"L5.2 11.9 L4.1 10.8 L6.9 8 L4.1 5.2 Z"_s};
    case TMsgDlgType::mtInformation:
        return {u"notification.information"_s, u"notification.icon.information"_s,
                CCircle + u" M7 7 H9 V12 H7 Z M7 3.8 H9 V5.8 H7 Z"_s};
    case TMsgDlgType::mtConfirmation:
        return {u"notification.confirmation"_s, u"notification.icon.confirmation"_s,
                CCircle + u" M3.8 8.3 L5 7.1 L7 9.1 L11 5.1 L12.2 6.3 L7 11.5 Z"_s};
    case TMsgDlgType::mtCustom:
        break;
    }
    // Reached for mtCustom and any value outside the enum: an empty Brush makes ApplyKindColors
    // leave the colours alone, and the icon area gets an empty lookup.
    return {};
}

// Keeps a part where its rule puts it inside its parent, whenever the parent
// is resized. A child of the part, so it goes with it.
class TPartPlacement final : public QObject
{
public:
    using TRule = std::function<QRect(const QSize& AParentSize)>;

    // Parented to the part, so it is deleted with it. It watches the parent the part has now, so a
    // later reparenting is not followed, and a part with no parent is never placed. It places once
    // at once, since no resize may come.
    TPartPlacement(QWidget& APart, TRule ARule)
        : QObject(&APart)
        , FPart(APart)
        , FRule(std::move(ARule))
    {
        if (QWidget* parent = APart.parentWidget()) {
            parent->installEventFilter(this);
            FPart.setGeometry(FRule(parent->size()));
        }
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Compares with the present parent, so resizes of a former parent are ignored; returns
        // false so the parent still handles its own resize.
        if (AEvent->type() == QEvent::Resize && AWatched == FPart.parentWidget())
            FPart.setGeometry(FRule(static_cast<QResizeEvent*>(AEvent)->size()));
        return false;
    }

private:
    QWidget& FPart;
    TRule FRule;
};

// The placement object is owned by the part, so nothing is kept here.
void Place(QWidget& APart, TPartPlacement::TRule ARule)
{
    new TPartPlacement(APart, std::move(ARule));
}

// A rect that ignores the parent's size. Example: the ring (12, 8, 40, 40) and the icon area (16,
// 12, 32, 32) share the centre (32, 28), so the ring lies 4 px outside the icon.
void Place(QWidget& APart, const QRect& AFixed)
{
    Place(APart, [AFixed](const QSize&) { return AFixed; });
}

// A kind's icon: its path data drawn in the text colour the sheet gives it.
class TNotificationGlyph final : public QWidget
{
public:
    // Transparent for the mouse, so presses reach the icon area beneath it, which the window
    // filters to start a drag.
    TNotificationGlyph(const QString& APathData, QWidget* AParent)
        : QWidget(AParent)
        , FPathData(APathData)
    {
        setObjectName(u"glyph"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The style sheet sets the colour through the palette; the alpha goes in its own attribute
        // because the HexRgb name drops it, e.g. alpha 128 gives "0.502".
        const QColor color = palette().color(QPalette::WindowText);
        const QString document
            = uR"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
              uR"(<path fill="%1" fill-opacity="%2" fill-rule="evenodd" d="%3"/></svg>)"_s.arg(
                  color.name(QColor::HexRgb), QString::number(color.alphaF(), 'f', 3), FPathData);
        // The SVG is rebuilt and parsed on every paint, so a changed palette shows at the next
        // paint without any cache.
        QSvgRenderer renderer(document.toUtf8());
        // Draws in a centred square of the shorter side: a 32 x 24 widget gets a 24 x 24 square at
        // (4, 0).
        const qreal side = qMin(width(), height());
        QPainter painter(this);
        renderer.render(&painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    }

private:
    QString FPathData;
};

// The glyph is inset 4 px on each side and follows the control's size: a 32 x 32 icon area gives a
// 24 x 24 glyph.
void BuildIcon(TStyledControl& AControl, const QString& APathData)
{
    auto* glyph = new TNotificationGlyph(APathData, &AControl.Widget());
    Place(*glyph, [](const QSize& ASize) { return QRect(QPoint(), ASize).adjusted(4, 4, -4, -4); });
    AControl.AddStylePart(glyph);
}

// The parts of "notification.form": the kind's strip on the left, the icon
// with the countdown ring around it, and the header above the text with the
// title and the close button.
void BuildNotificationForm(TStyledControl& AControl)
{
    // Every part is a child of the host, and each placement rule is given the host's size.
    QWidget& host = AControl.Widget();

    auto* tile = new TStyleShape(u"tile"_s, &host);
    tile->SetAlign(TStyleShape::TShapeAlign::None);
    // The kind's strip: 4 px wide, full height, on the left edge.
    Place(*tile, [](const QSize& ASize) { return QRect(0, 0, 4, ASize.height()); });

    auto* countDown = new TStyleShape(u"CountDown"_s, &host, TStyleShape::TShapeKind::Arc);
    countDown->SetAlign(TStyleShape::TShapeAlign::None);
    // Starts as a full ring; SetTimeToShow animates its end angle down to 0.
    countDown->SetStartAngle(-90);
    countDown->SetEndAngle(360);
    Place(*countDown, QRect(12, 8, 40, 40));

    auto* icon = new TQzStyledControl(&host);
    icon->setObjectName(u"icon.area"_s);
    Place(*icon, QRect(16, 12, 32, 32));

    auto* header = new QWidget(&host);
    header->setObjectName(u"header"_s);
    Place(*header, [](const QSize& ASize) {
        // The header spans from the text's left margin to the right edge, as high as the top
        // margin: a 300 px wide host gives QRect(62, 0, 238, 32).
        const int left = int(CTextMargins.left());
        return QRect(left, 0, ASize.width() - left, int(CTextMargins.top()));
    });
    auto* title = new QLabel(header);
    title->setObjectName(u"title"_s);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // A long title is cut at the buttons, it never widens the header.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // UpdateButtonsWidth later fixes this container to the close button's width.
    auto* buttons = new QWidget(header);
    buttons->setObjectName(u"buttons"_s);
    auto* close = new QToolButton(buttons);
    close->setObjectName(u"close"_s);
    close->setText(u"\u2715"_s);
    close->setFocusPolicy(Qt::NoFocus);
    close->setFixedSize(20, 20);
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addWidget(close);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 6, 0);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(buttons);

    // Registered as style parts so that FindStyleResource finds them by these object names;
    // renaming any of them loses its wiring in paClientApplyStyleLookup.
    for (QWidget* part : {static_cast<QWidget*>(tile), static_cast<QWidget*>(countDown),
                          static_cast<QWidget*>(icon), header, static_cast<QWidget*>(title),
                          buttons, static_cast<QWidget*>(close)})
        AControl.AddStylePart(part);
}

} // namespace

// --- TFormNotification ----------------------------------------------------------

TFormNotification::TFormNotification()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Builders must exist before paClient's first lookup is set.
    RegisterStyles();
    // An accepted close deletes the window, which runs the destructor and its FOnDestroy handler.
    setAttribute(Qt::WA_DeleteOnClose);
    // A toast closing is never the application's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Lets the style sheet paint the background of this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(CMinWidth, CMinHeight);
    setMaximumHeight(CMaxHeight);
    setContentsMargins(CPadding, CPadding, CPadding, CPadding);
    // Starts at the minimum; UpdateHeight fits the height to the text when shown.
    resize(CMinWidth, CMinHeight);

    lMain = new QWidget(this);
    lMain->setObjectName(u"lMain"_s);
    paClient = new TQzStyledControl(lMain);
    paClient->setObjectName(u"paClient"_s);
    // Each time paClient applies its lookup, the parts are looked up and wired again.
    connect(paClient, &TQzStyledControl::applyStyleLookup, this,
            &TFormNotification::paClientApplyStyleLookup);
    lText = new QWidget(paClient);
    lText->setObjectName(u"lText"_s);
    // Stored on lText and read back by AlignControls.
    TControlHelper::HSetMargins(lText, CTextMargins);
    lbText = new QLabel(lText);
    lbText->setObjectName(u"lbText"_s);
    // Plain text, so markup in a notice's text shows as written.
    lbText->setTextFormat(Qt::PlainText);
    lbText->setWordWrap(true);
    lbText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Presses on these report user clicks or ring clicks; lbText's resizes also drive the height
    // fit.
    for (QObject* control : {static_cast<QObject*>(paClient), static_cast<QObject*>(lText),
                             static_cast<QObject*>(lbText)})
        control->installEventFilter(this);

    FStopShowTimer = new QTimer(this);
    FStopShowTimer->setObjectName(u"StopShowTimer"_s);
    FStopShowTimer->setInterval(CDefaultTimerInterval);
    // Closes as the countdown ring empties, not up to 5 % of the time off.
    FStopShowTimer->setTimerType(Qt::PreciseTimer);
    connect(FStopShowTimer, &QTimer::timeout, this, &TFormNotification::StopShowTimerTimer);

    // Lays out once so lbText has a width before any text arrives.
    AlignControls();
}

TFormNotification::~TFormNotification()
{
    // Marks the window as destroying, which closeEvent and NewPosition check, before the handler
    // runs.
    TComponentHelper::HDestroying(this);
    if (FOnDestroy)
        FOnDestroy(this);
    // No timeout may close the window while it is being torn down.
    FStopShowTimer->stop();
    // The content goes first, while the window it reports to is still whole.
    delete lMain;
}

void TFormNotification::RegisterStyles()
{
    // One registration per process, shared by all notification windows.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    TStyleBuilders::Register(CFormLookup, BuildNotificationForm);
    // mtCustom is left out: it has no icon.
    for (const TMsgDlgType kind : {TMsgDlgType::mtWarning, TMsgDlgType::mtError,
                                   TMsgDlgType::mtInformation, TMsgDlgType::mtConfirmation}) {
        const TKindStyle style = KindStyleOf(kind);
        TStyleBuilders::Register(style.Icon, [path = style.PathData](TStyledControl& AControl) {
            BuildIcon(AControl, path);
        });
    }
}

void TFormNotification::ApplyNotification(const TQzNotification* ANotification)
{
    if (!ANotification)
        return;
    // Compared before FKind is overwritten.
    const bool kindChanged = ANotification->Kind() != FKind;
    FKind = ANotification->Kind();
    SetTitle(ANotification->Title());
    SetText(ANotification->Text());
    // The title is stored before the lookup is set, so a title part built by it can show the
    // title.
    if (paClient->StyleLookup() != CFormLookup)
        paClient->SetStyleLookup(CFormLookup);
    else if (kindChanged)
        // The colours and the icon are the style's: a window that shows a
        // notice of another kind takes that kind's look.
        paClient->ApplyStyleLookup();
}

// Ignored while destroying. FIsSystemResize stays set only for this call, so it covers the move
// made here but not the later animation steps. Without animation, running animations are stopped
// so they do not pull the window back after the move.
void TFormNotification::NewPosition(int ALeft, int ATop, bool AAnimate)
{
    if (TComponentHelper::HIsDestroyingState(this))
        return;
    const QScopedValueRollback system(FIsSystemResize, true);
    if (AAnimate) {
        TAnimator::AnimateFloat(this, CPlacementLeft, float(ALeft), CMoveDuration);
        TAnimator::AnimateFloat(this, CPlacementTop, float(ATop), CMoveDuration);
        return;
    }
    TAnimatorHelper::HStopPropertyAnimation(this, CPlacementLeft);
    TAnimatorHelper::HStopPropertyAnimation(this, CPlacementTop);
    move(ALeft, ATop);
}

void TFormNotification::SetTitle(const QString& AText)
{
    // Kept as style data, so that a title part built later shows it too.
    paClient->SetStyleData(u"title.text"_s, AText);
}

void TFormNotification::SetText(const QString& AText)
{
    // Arms a single height fit: the next resize of lbText calls lbTextResize, which clears it.
    FFitToText = true;
    // The text's height depends on the sheet's font.
    ensurePolished();
    lbText->setText(AText);
    AlignControls();
}

void TFormNotification::UpdateHeight()
{
    // The label's height plus CTextHeightExtra, clamped between CMinHeight and CMaxHeight.
    const int height
        = qBound(CMinHeight, qRound(lbText->height() + qreal(CTextHeightExtra)), CMaxHeight);
    const QScopedValueRollback system(FIsSystemResize, true);
    // Keeps the top left corner and width; flagged as a system resize so resizeEvent does not stop
    // the timer.
    setGeometry(QRect(geometry().topLeft(), QSize(width(), height)));
}

void TFormNotification::SetTimeToShow(int AMs)
{
    // Kept even without a ring, so paClientApplyStyleLookup can start a ring built later; the ring
    // is reset to full and emptied over AMs / 1000 seconds, e.g. 1 s for the default 1000 ms.
    FTimeToShow = AMs;
    if (AMs <= 0 || !FCountDown)
        return;
    TAnimatorHelper::HStopPropertyAnimation(FCountDown, CEndAngle);
    FCountDown->SetEndAngle(360);
    TAnimator::AnimateFloat(FCountDown, CEndAngle, 0, float(AMs) / 1000);
}

void TFormNotification::RestartCountDown()
{
    // Only a running timer is restarted, so a notice the user has held (moved, resized, ring
    // clicked) stays held.
    if (!FStopShowTimer->isActive())
        return;
    FStopShowTimer->start();
    SetTimeToShow(FStopShowTimer->interval());
}

int TFormNotification::TimerInterval() const
{
    return FStopShowTimer->interval();
}

// The ring is not touched here; showEvent and RestartCountDown read the interval when they start
// it.
void TFormNotification::SetTimerInterval(int AMs)
{
    FStopShowTimer->setInterval(AMs);
}

void TFormNotification::CloseNotification()
{
    // Tag 1 is what lets closeEvent accept the close.
    FTag = 1;
    close();
}

void TFormNotification::SetUserMovedOrResized(bool AValue)
{
    // Only the change from false to true hides the ring.
    const bool first = AValue && !FIsUserMovedOrResized;
    FIsUserMovedOrResized = AValue;
    if (first)
        HideCountDown();
}

// Setters for the placement animation; values are rounded to whole pixels.
void TFormNotification::SetPlacementRectangleLeft(qreal AValue)
{
    move(qRound(AValue), y());
}

void TFormNotification::SetPlacementRectangleTop(qreal AValue)
{
    move(x(), qRound(AValue));
}

void TFormNotification::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    AlignControls();
    // A resize not made by the code is the user's and stops the timer.
    if (!FIsSystemResize)
        UserResized();
}

void TFormNotification::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // A show from the window system restarts nothing; a show from the program fits the height and
    // starts the timer and the ring afresh.
    if (AEvent->spontaneous())
        return;
    UpdateHeight();
    FStopShowTimer->stop();
    FStopShowTimer->start();
    SetTimeToShow(FStopShowTimer->interval());
}

void TFormNotification::closeEvent(QCloseEvent* AEvent)
{
    // The window's own closes say so with Tag 1; anything else (the window
    // system, a close of all windows) leaves a toast open.
    if (FTag == 1 || TComponentHelper::HIsDestroyingState(this)
        || QCoreApplication::closingDown()) {
        // With WA_DeleteOnClose an accepted close also deletes the window.
        FIsClosing = true;
        FStopShowTimer->stop();
        AEvent->accept();
    } else {
        AEvent->ignore();
    }
}

bool TFormNotification::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        const auto& mouse = *static_cast<QMouseEvent*>(AEvent);
        // Only the left button is handled; presses taken here return true, so the watched widget
        // never sees them.
        if (mouse.button() != Qt::LeftButton)
            break;
        if (AWatched == FHeader.data() || AWatched == FTitle.data()) {
            HeaderMoveMouseDown(mouse);
            return true;
        }
        if (AWatched == FIcon.data()) {
            IconMouseDown(mouse);
            return true;
        }
        // A text press is only recorded; it counts as a click when the release comes on the same
        // widget. paClient takes part only when the press is on the ring.
        if (AWatched == lText || AWatched == lbText
            || (AWatched == paClient && IsOnCountDown(mouse.position()))) {
            FPressed = AWatched;
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        // Set only when the window system could not move the window; the offset keeps the grab
        // point under the cursor.
        if (FDragging) {
            move(static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint() - FDragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto& mouse = *static_cast<QMouseEvent*>(AEvent);
        if (mouse.button() != Qt::LeftButton)
            break;
        if (FDragging) {
            FDragging = false;
            return true;
        }
        // A release without a recorded press, or on another widget, passes on.
        if (!FPressed || AWatched != FPressed.data())
            break;
        FPressed = nullptr;
        // The ring needs the release on the ring too, the text needs it inside the pressed widget:
        // sliding off cancels the click.
        if (AWatched == paClient) {
            if (IsOnCountDown(mouse.position()))
                CountDownClick();
        } else if (static_cast<QWidget*>(AWatched)->rect().contains(mouse.position().toPoint())) {
            UserClientClick();
        }
        return true;
    }
    case QEvent::Resize:
        // Only the first resize after SetText fits the window.
        if (AWatched == lbText && FFitToText)
            lbTextResize();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFormNotification::paClientApplyStyleLookup()
{
    FHeader = paClient->FindStyleResource(u"header"_s);
    if (FHeader) {
        // The header must take the mouse for its presses to reach this filter.
        FHeader->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        FHeader->installEventFilter(this);
    }
    FTitle = paClient->FindStyleResource<QLabel>(u"title"_s);
    if (FTitle)
        FTitle->installEventFilter(this);
    FCloseButton = paClient->FindStyleResource<QAbstractButton>(u"close"_s);
    // UniqueConnection keeps a reapplied lookup from connecting the same button twice.
    if (FCloseButton)
        connect(FCloseButton, &QAbstractButton::clicked, this, &TFormNotification::ButtonCloseClick,
                Qt::UniqueConnection);
    ApplyKindColors();
    // A hidden ring stays hidden in a rebuilt style; otherwise it restarts from full over
    // FTimeToShow.
    FCountDown = paClient->FindStyleResource<TStyleShape>(u"CountDown"_s);
    if (FCountDown) {
        if (FCountDownHidden)
            FCountDown->SetShown(false);
        else
            SetTimeToShow(FTimeToShow);
    }
    FButtons = paClient->FindStyleResource(u"buttons"_s);
    FIcon = paClient->FindStyleResource<TQzStyledControl>(u"icon.area"_s);
    if (FIcon)
        FIcon->installEventFilter(this);
    // After FCloseButton is found, since the width is taken from it.
    UpdateButtonsWidth();
    UpdateIcon();
}

void TFormNotification::ApplyKindColors()
{
    const QString brush = KindStyleOf(FKind).Brush;
    TAlphaColor color = 0;
    // mtCustom, or a brush the style lacks, leaves the colours as the style set them.
    if (brush.isEmpty() || !TStyleBrush::Find(brush, color, paClient))
        return;
    if (auto* arc = paClient->FindStyleResource<TStyleShape>(u"CountDown"_s))
        arc->SetStroke(QColor::fromRgba(color));
    if (auto* tile = paClient->FindStyleResource<TStyleShape>(u"tile"_s))
        tile->SetFill(QColor::fromRgba(color));
}

void TFormNotification::UpdateButtonsWidth()
{
    // As wide as the close button, or 0 without one.
    if (FButtons)
        FButtons->setFixedWidth(FCloseButton ? FCloseButton->width() : 0);
}

void TFormNotification::UpdateIcon()
{
    TControlHelper::HSetStyleLookup(FIcon, KindStyleOf(FKind).Icon);
}

void TFormNotification::AlignControls()
{
    // Example: a 300 x 100 window with 4 px padding gives lMain 292 x 92, and lText at (62, 32) in
    // paClient, 218 x 50.
    lMain->setGeometry(contentsRect());
    paClient->setGeometry(lMain->rect());
    lText->setGeometry(
        QRectF(paClient->rect()).marginsRemoved(TControlHelper::HGetMargins(lText)).toRect());
    AutoSizeText();
}

void TFormNotification::AutoSizeText()
{
    // The margins can exceed a small window; the width is kept at least 0.
    const int width = qMax(0, lText->width());
    lbText->setGeometry(0, 0, width, qMax(0, lbText->heightForWidth(width)));
    // The window leaves the text less room than its height (text + 45 of
    // 50 around it): the text runs into the margin below rather than being
    // cut off.
    if (lText->height() < lbText->height())
        lText->resize(width, lbText->height());
}

void TFormNotification::lbTextResize()
{
    // Cleared first: UpdateHeight resizes the window, whose AlignControls resizes lbText again,
    // which would otherwise come back here.
    FFitToText = false;
    UpdateHeight();
}

bool TFormNotification::IsOnCountDown(const QPointF& APosition) const
{
    // Only a shown ring can be clicked.
    return FCountDown && FCountDown->Shown() && FCountDown->ShapeRect().contains(APosition);
}

void TFormNotification::ButtonCloseClick()
{
    CloseNotification();
}

void TFormNotification::StopShowTimerTimer()
{
    // QTimer repeats, so it is stopped to fire once.
    FStopShowTimer->stop();
    CloseNotification();
}

void TFormNotification::CountDownClick()
{
    // The notice then stays until closed by hand.
    FStopShowTimer->stop();
    HideCountDown();
}

void TFormNotification::HideCountDown()
{
    // The flag outlives the ring, so a ring rebuilt by a restyle stays hidden.
    FCountDownHidden = true;
    if (FCountDown) {
        TAnimatorHelper::HStopPropertyAnimation(FCountDown, CEndAngle);
        FCountDown->SetShown(false);
    }
    UpdateButtonsWidth();
}

void TFormNotification::HeaderMoveMouseDown(const QMouseEvent& AEvent)
{
    // Grabbing the header or the icon holds the notice: the ring hides, the timer stops, and the
    // drag starts.
    SetUserMovedOrResized(true);
    UserResized();
    StartDrag(AEvent);
}

void TFormNotification::IconMouseDown(const QMouseEvent& AEvent)
{
    HeaderMoveMouseDown(AEvent);
}

void TFormNotification::UserClientClick()
{
    // The handler is optional.
    if (FOnUserClick)
        FOnUserClick(this);
}

void TFormNotification::UserResized()
{
    FStopShowTimer->stop();
}

void TFormNotification::StartDrag(const QMouseEvent& AEvent)
{
    // The window system moves the window where it can; elsewhere it follows
    // the mouse until the button is released.
    if (QWindow* window = windowHandle(); window && window->startSystemMove())
        return;
    // The press's distance from the window's top left corner, kept through the drag.
    FDragging = true;
    FDragOffset = AEvent.globalPosition().toPoint() - pos();
}
