#pragma once

// TChildGraphQL, the store screen "Custom GraphQL": a developer's console
// that sends a hand-written GraphQL document with its variables to the
// active store and shows the answer as text. The main window opens it by name
// (its action "Custom GraphQL"); the navigation menu does not list it. It has
// no view model.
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
//   connection (IShopifyConnection), in the main thread, waiting for the
//   answer (bounded by the connection's request time limit). A 2xx answer
//   replaces the output with its text, then adds the first error's message
//   ("Response Error Message: ") and, when the answer has data, the data as
//   indented ASCII JSON ("Response DataJson:") followed by what the console
//   recognises in it, in this order: the shop, a collections connection, a
//   products connection and a nodes list of products, each after a blank
//   line and a line of 45 "-". Any other answer adds its status text and
//   leaves the output as it was. A request that fails (no connection, a
//   transport failure, an answer that does not fit the printers) is logged
//   and adds its message to the output.
//
// Main thread only. Made by TViewFactory (registered by name); the main
// window owns it.

#include "View.Child.h"

#include <QtCore/QStringList>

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

    explicit TChildGraphQL(QWidget* AOwner = nullptr);

private:
    void btnBuildQueryClick();
    void btnExecQueryClick();
    void ExecuteQuery();
    // Appends ALines to the output, each a line of its own.
    void AddLines(const QStringList& ALines);

    TQzCheckBox* cbFormatQuery = nullptr;
    QPushButton* btnBuildQuery = nullptr;
    QPushButton* btnExecQuery = nullptr;
    QSplitter* splQuery = nullptr;
    QSplitter* splParams = nullptr;
    TQzMemo* mQuery = nullptr;
    TQzMemo* mVariables = nullptr;
    TQzMemo* mResults = nullptr;
};
