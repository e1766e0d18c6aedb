#pragma once

// TChildGraphQL, the store screen "Custom GraphQL": a developer's console
// that sends a hand-written GraphQL document with its variables to the
// active store and shows the answer as text. The main window opens it by name
// (its action "Custom GraphQL", on Ctrl+Shift+G); the navigation menu does
// not list it. It has no view model.
//
// Layout: the header holds, at its right end from the right, "btnExecQuery"
// (the active button, 121 wide), "btnBuildQuery" (129) and the check box
// "cbFormatQuery" (120), each 32 high and 5 apart (their captions are their
// names). Below, on the left (300 wide, not below 150), the document mQuery
// over the variables mVariables (115 high; both panes at least 20), and the
// output mResults filling the rest; splitters between them.
//
// - btnBuildQuery appends a sample document (the first five collections with
//   their rule sets) to the output: indented, one field a line, while
//   cbFormatQuery is checked, on one line otherwise.
// - btnExecQuery sends mQuery and mVariables once over the registered store
//   connection (IShopifyConnection). Variables that are not empty but not
//   JSON send nothing: the output gets a line that says so, with where the
//   parser stopped. The request, and the reading of its answer, run on a pool
//   task (TQzTask) while the busy indicator covers the screen and a second
//   execute is refused; the window goes on painting and answering meanwhile.
//   A 2xx answer replaces the output with its text, then adds the first
//   error's message ("Response Error Message: ") and, when the answer has
//   data, the data as indented ASCII JSON ("Response DataJson:") followed by
//   what the console recognises in it, in this order: the shop, a collections
//   connection, a products connection and a nodes list of products, each
//   after a blank line and a line of 45 "-". Any other answer adds its status
//   text and leaves the output as it was. A request that fails (no
//   connection, a transport failure, an answer that does not fit the
//   printers) is logged and adds its message to the output.
// - Each part of the output (the answer's text, the error line, the data, the
//   block of each printer) shows at most CShownPartLength characters; a line
//   after it tells how many more were left out. A printer reads its list a
//   slice at a time and stops once its part is full; that line then also
//   counts the edges or nodes it left out. So the output stays small whatever
//   the store answers, and the answer is never held in more than a few
//   copies.
//
// Main thread only; the pool task owns the request and what it reads. Made
// by TViewFactory (registered by name); the main window owns it. A request
// still running when the console is destroyed is stopped and its answer
// dropped.

#include "View.Child.h"

#include <QtCore/QStringList>

#include <atomic>
#include <memory>

class QPushButton;
class QSplitter;
class TQzCheckBox;
class TQzMemo;

class TChildGraphQL : public TChildView
{
    Q_OBJECT

public:
    static constexpr int CExecWidth = 121;
    static constexpr int CBuildWidth = 129;
    static constexpr int CFormatWidth = 120;
    static constexpr int CButtonHeight = 32;
    static constexpr int CButtonSpacing = 5;
    static constexpr int CQueryWidth = 300;
    static constexpr int CQueryMinWidth = 150;
    static constexpr int CVariablesHeight = 115;
    static constexpr int CParamsMinHeight = 20;
    static constexpr int CSeparatorLength = 45;
    static constexpr qsizetype CShownPartLength = 64 * 1024;

    explicit TChildGraphQL(QWidget* AOwner = nullptr);
    // Stops a request still running; its answer is dropped.
    ~TChildGraphQL() override;

private:
    void btnBuildQueryClick();
    void btnExecQueryClick();
    void ExecuteQuery();
    // Once the pool task has read the answer: AText replaces the output
    // (AReplace) or is added to it.
    void ShowAnswer(bool AReplace, const QString& AText);
    // Appends ALines to the output, each a line of its own.
    void AddLines(const QStringList& ALines);

    // True from an execute until its answer is shown.
    bool FExecuting = false;
    // Shared with the pool task, false once the console is gone.
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);

    TQzCheckBox* cbFormatQuery = nullptr;
    QPushButton* btnBuildQuery = nullptr;
    QPushButton* btnExecQuery = nullptr;
    QSplitter* splQuery = nullptr;
    QSplitter* splParams = nullptr;
    TQzMemo* mQuery = nullptr;
    TQzMemo* mVariables = nullptr;
    TQzMemo* mResults = nullptr;
};
