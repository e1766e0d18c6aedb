#pragma once

// The release-notes view: opened over the main window from the navigation
// menu's new-version notice, it shows the notes of the newest release that
// the update check found (TCheckNewVersion) and offers its download page.
//
// The notes come from the update server as HTML. They are shown by a text
// browser that loads no resource at all (no images, no style sheets, no
// local files) and opens only http and https links, in the desktop's
// browser; any other link does nothing.
//
// Each show loads the notes again 300 ms after the view has appeared. "Close"
// and "Cancel" hide the view; "Download now" opens the update server's
// download address with the running version. Made by TViewFactory; main
// thread only.

#include "View.Content.h"

#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>

class QLabel;
class QPushButton;
class QTimer;

// A text browser that never loads a resource: what an HTML text refers to
// (images, style sheets, files) stays unloaded.
class TReleaseNotesBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TReleaseNotesBrowser(QWidget* AParent = nullptr);

    QVariant loadResource(int AType, const QUrl& AName) override;
};

class TViewReleaseNotes : public TViewContent
{
    Q_OBJECT

public:
    // The first two lines of the text the browser is given; the notes follow.
    static inline const QString CStyleLines
        = QStringLiteral("<style> html { position:fixed; overflow:hidden; "
                         "-ms-overflow-style: none; border:0px; } </style>\n"
                         "<style> body { display: block; margin: 0px; } </style>\n");
    static constexpr int CAfterShowMs = 300;

    explicit TViewReleaseNotes(QWidget* AOwner = nullptr);
    ~TViewReleaseNotes() override;

    // Opens http and https addresses in the desktop's browser; false, with
    // nothing opened, for any other.
    static bool OpenLink(const QUrl& AUrl);

protected:
    void InitStyleLookups() override;
    // The inherited show, then the notes are loaded once the view has appeared.
    void DoShow() override;

private:
    void LoadNotes();
    void OpenDownload();

    QWidget* pnlBackground;
    QWidget* pnlClient;
    QLabel* lblCaption;
    QPushButton* btnClose;
    TReleaseNotesBrowser* WebBrowser;
    QPushButton* btnDownload;
    QPushButton* btnCancel;
    QTimer* TimerAfterShow;
};
