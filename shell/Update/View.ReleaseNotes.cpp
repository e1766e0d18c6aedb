/*
 * Builds the release-notes view. A fixed-width panel is centred on the view, holding a header
 * (caption and close button), a text browser and a row with Download and Cancel. DoShow hides the
 * browser and starts a single-shot timer; when it fires, LoadNotes fills the browser with
 * CStyleLines followed by TCheckNewVersion's notes and shows it. The browser loads every
 * referenced resource as empty. It only reports link clicks, and OpenLink passes only http and
 * https links with a host to the system browser.
 */
#include "View.ReleaseNotes.h"

#include "Kw.Environment.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.Shell.h"
#include "Qz.SysUtils.Values.h"
#include "Shopify.CheckNewVersion.h"

#include <QtCore/QTimer>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Fixed width; the stretches on either side centre it, e.g. a 1000-pixel-wide view leaves 150 on
// each side.
constexpr int CPanelWidth = 700;
constexpr int CPanelPadding = 24;
// Also the close button's width, so that button is a 32 x 32 square.
constexpr int CRowHeight = 32;
constexpr int CRowGap = 16;

QPushButton* NewButton(const QString& AName, const QString& AText, int AWidth, QWidget* AParent)
{
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    // Fixed size, so layouts never stretch the buttons.
    button->setFixedSize(AWidth, CRowHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------
// TReleaseNotesBrowser

TReleaseNotesBrowser::TReleaseNotesBrowser(QWidget* AParent)
    : QTextBrowser(AParent)
{
    // A click on a link is only reported: the view decides what opens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Called for each resource the notes refer to, such as an image; type and URL are ignored and
// every one loads as empty.
QVariant TReleaseNotesBrowser::loadResource(int, const QUrl&)
{
    // Empty, not null: the document reads a local file itself for a null answer.
    return QByteArray();
}

// ---------------------------------------------------------------------------
// TViewReleaseNotes

TViewReleaseNotes::TViewReleaseNotes(QWidget* AOwner)
    : TViewContent(AOwner)
{
    pnlBackground = new QWidget(lClient);
    pnlBackground->setObjectName(u"pnlBackground"_s);
    lClient->layout()->addWidget(pnlBackground);
    auto* backgroundLayout = new QHBoxLayout(pnlBackground);
    // Only vertical margins; the stretches give the horizontal space.
    backgroundLayout->setContentsMargins(0, CRowGap, 0, CRowGap);
    backgroundLayout->addStretch();

    pnlClient = new QWidget(pnlBackground);
    pnlClient->setObjectName(u"pnlClient"_s);
    pnlClient->setFixedWidth(CPanelWidth);
    backgroundLayout->addWidget(pnlClient);
    backgroundLayout->addStretch();
    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(CPanelPadding, CPanelPadding, CPanelPadding, CPanelPadding);
    clientLayout->setSpacing(CRowGap);

    auto* lHeader = new QWidget(pnlClient);
    lHeader->setObjectName(u"lHeader"_s);
    lHeader->setFixedHeight(CRowHeight);
    auto* headerLayout = new QHBoxLayout(lHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    lblCaption = new QLabel(u"Release notes"_s, lHeader);
    lblCaption->setObjectName(u"lblCaption"_s);
    headerLayout->addWidget(lblCaption, 1);
    btnClose = NewButton(u"btnClose"_s, QString(), CRowHeight, lHeader);
    btnClose->setToolTip(u"Close"_s);
    // A 12 x 12 icon placed 10 from each edge of the 32-pixel button: 10 + 12 + 10 = 32, so it
    // sits centred.
    TStylePathHelper::HAddPathIcon(btnClose, u"path_close"_s, QRect(10, 10, 12, 12));
    headerLayout->addWidget(btnClose);
    clientLayout->addWidget(lHeader);

    WebBrowser = new TReleaseNotesBrowser(pnlClient);
    WebBrowser->setObjectName(u"WebBrowser"_s);
    // The notes start at the panel's padding, as the body's margin asks.
    WebBrowser->document()->setDocumentMargin(0);
    // Stretch factor 1: the browser takes all the height left after the two 32-pixel rows and the
    // gaps.
    clientLayout->addWidget(WebBrowser, 1);

    auto* lBottom = new QWidget(pnlClient);
    lBottom->setObjectName(u"lBottom"_s);
    lBottom->setFixedHeight(CRowHeight);
    auto* bottomLayout = new QHBoxLayout(lBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(10);
    bottomLayout->addStretch();
    btnDownload = NewButton(u"btnDownload"_s, u"Download now"_s, 140, lBottom);
    bottomLayout->addWidget(btnDownload);
    btnCancel = NewButton(u"btnCancel"_s, u"Cancel"_s, 80, lBottom);
    bottomLayout->addWidget(btnCancel);
    clientLayout->addWidget(lBottom);

    // Parented to the view, so it is freed with it.
    TimerAfterShow = new QTimer(this);
    TimerAfterShow->setObjectName(u"TimerAfterShow"_s);
    TimerAfterShow->setSingleShot(true);
    TimerAfterShow->setInterval(CAfterShowMs);
    // Never before the view has had its 300 ms to appear.
    TimerAfterShow->setTimerType(Qt::PreciseTimer);

    // Close and Cancel both only hide the view.
    connect(btnClose, &QPushButton::clicked, this, &TFrameBase::Hide);
    connect(btnCancel, &QPushButton::clicked, this, &TFrameBase::Hide);
    connect(btnDownload, &QPushButton::clicked, this, &TViewReleaseNotes::OpenDownload);
    connect(TimerAfterShow, &QTimer::timeout, this, &TViewReleaseNotes::LoadNotes);
    // Emitted because setOpenLinks(false) leaves link handling to the view.
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, &TViewReleaseNotes::OpenLink);
}

TViewReleaseNotes::~TViewReleaseNotes()
{
    // Stops a pending timer so LoadNotes cannot fire while the view is being destroyed.
    TimerAfterShow->stop();
}

// The base lookups first, then this view's own panels and buttons.
void TViewReleaseNotes::InitStyleLookups()
{
    TViewContent::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlBackground, u"pushpanel"_s);
    TControlHelper::HSetStyleLookup(pnlClient, u"container.with.border"_s);
    TControlHelper::HSetStyleLookup(btnClose, u"button.close"_s);
    TControlHelper::HSetStyleLookup(btnDownload, u"button.green"_s);
}

void TViewReleaseNotes::DoShow()
{
    TViewContent::DoShow();
    WebBrowser->hide();
    // Each show restarts the timer, so the notes are reloaded every time the view appears.
    TimerAfterShow->start();
}

void TViewReleaseNotes::LoadNotes()
{
    // Harmless when called from the timeout, and it keeps a direct call from being followed by a
    // second load.
    TimerAfterShow->stop();
    // Read at load time, so the latest answer is shown; before the check's answer the notes are
    // empty and only the style lines are set.
    WebBrowser->setHtml(CStyleLines + TCheckNewVersion::Instance().ReleaseNotes());
    WebBrowser->show();
}

void TViewReleaseNotes::OpenDownload()
{
    // Empty while no update server is configured; nothing opens then.
    const QString url = TUrlManager::GetBuildUrl(u"get_update"_s);
    if (!url.isEmpty())
        TShell::OpenURLInBrowser(url + u"&version="_s + TVersion::OfApp().ToString());
}

bool TViewReleaseNotes::OpenLink(const QUrl& AUrl)
{
    // The scheme is compared case-insensitively; mailto:, file: and relative links such as "#top"
    // return false and open nothing.
    const QString scheme = AUrl.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || AUrl.host().isEmpty())
        return false;
    return TShell::OpenURLInBrowser(AUrl.toString(QUrl::FullyEncoded));
}
