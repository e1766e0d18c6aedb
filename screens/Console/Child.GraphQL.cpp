/*
 * Runs a console screen where the user writes a GraphQL document and its JSON variables in two
 * memos and sends them through the platform's store connection. The request runs on a pool thread,
 * and ShowAnswer puts the answer into the results memo on the main thread. ConsoleAnswerText
 * builds the answer from the raw body, the first error, the indented data and the blocks of the
 * printers that recognise shop, collections, products or nodes. Each of those is held in a
 * TConsolePart bounded to CShownPartLength, and PrintSliced loads lists a slice at a time, so a
 * large answer costs only what is shown. FExecuting blocks a second execute until ShowAnswer runs,
 * and FAlive, cleared in the destructor, is the flag that both the request's abort scope and the
 * queued answer are tied to.
 */
#include "Child.GraphQL.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Platform.h"
#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.SysUtils.h"
#include "Qz.Threading.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.API.Types.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Put into mQuery at construction. It takes $ids, matching the sample variables below, and its
// answer's nodes member is what PrintNodes prints.
const QString CConsoleSampleQuery = u"query getProductByIDs($ids: [ID!]!) {\n"
                                    "  nodes(ids: $ids) {\n"
                                    "    ... on Product {\n"
                                    "      id\n"
                                    "      title\n"
                                    "      description\n"
                                    "      featuredImage {\n"
                                    "        altText\n"
                                    "        transformedSrc\n"
                                    "      }\n"
                                    "    }\n"
                                    "  }\n"
                                    "}"_s;

// Put into mVariables at construction. ExecuteQuery parses this text as JSON before anything is
// sent.
const QString CConsoleSampleVariables = u"{\n"
                                        "  \"ids\": [\n"
                                        "    \"gid://shopify/Product/1001\",\n"
                                        "    \"gid://shopify/Product/1002\",\n"
                                        "    \"gid://shopify/Product/1003\"\n"
                                        "  ]\n"
                                        "}"_s;

// Each printer's block opens with a blank line and then this row of CSeparatorLength dashes.
QString ConsoleSeparator()
{
    return QString(TChildGraphQL::CSeparatorLength, u'-');
}

QString ConsoleCount(qsizetype ACount)
{
    return QString::number(ACount);
}

// One part of the output: its text, of which the first CShownPartLength
// characters are kept, and a line that tells how many more were left out.
class TConsolePart
{
public:
    // Adds ALine as a line of its own.
    TConsolePart& operator<<(const QString& ALine)
    {
        // Only lines after the first get a newline before them, so "a", "b", "c" become "a\nb\nc"
        // with no trailing newline. The count goes up even once the bounded text has stopped
        // keeping characters.
        if (FLines++ > 0)
            FText.Append(u"\n");
        FText.Append(ALine);
        return *this;
    }

    TBoundedText& Text() { return FText; }
    // Empty only when nothing was appended and nothing was cut off. A printer whose member is
    // missing returns before writing, so its part stays empty and ConsoleAnswerText leaves it out.
    bool IsEmpty() const { return FText.Text().isEmpty() && FText.LeftOut() == 0; }
    bool IsFull() const { return FText.IsFull(); }
    // ACount items of a list (AName: "edges", "nodes") were never printed.
    void LeaveOut(qsizetype ACount, const QString& AName)
    {
        // This sets the count rather than adding to it. PrintSliced calls it once, just before it
        // gives up on a list.
        FLeftOutItems = ACount;
        FItemsName = AName;
    }

    // The text kept, and the line on what was left out.
    QString Shown() const
    {
        // For example, 1500 characters cut and 40 edges never printed give the kept text followed
        // by the line "[1500 more characters and 40 more edges not shown]". With neither, the text
        // is returned alone.
        QStringList leftOut;
        if (FText.LeftOut() > 0)
            leftOut << u"%1 more characters"_s.arg(FText.LeftOut());
        if (FLeftOutItems > 0)
            leftOut << u"%1 more %2"_s.arg(FLeftOutItems).arg(FItemsName);
        if (leftOut.isEmpty())
            return FText.Text();
        return FText.Text() + u"\n["_s + leftOut.join(u" and "_s) + u" not shown]"_s;
    }

private:
    TBoundedText FText {TChildGraphQL::CShownPartLength};
    qsizetype FLines = 0;
    qsizetype FLeftOutItems = 0;
    QString FItemsName;
};

// Appends AUtf8, decoded piece by piece, so that only what AOut keeps is
// ever held whole.
void AppendUtf8(TBoundedText& AOut, QByteArrayView AUtf8)
{
    // Decodes 64 KiB of bytes at a time. The decoder keeps its state between calls, so a
    // multi-byte UTF-8 sequence split across two pieces is still decoded whole.
    static constexpr qsizetype CPieceBytes = 64 * 1024;
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < AUtf8.size(); at += CPieceBytes)
        AOut.Append(
            QString(decoder.decode(AUtf8.sliced(at, std::min(CPieceBytes, AUtf8.size() - at)))));
}

// Loads the list AKey of AObject into ALoaded through ALoad, CPrintSlice
// items at a time, and hands each item to APrint while APart has room, so
// that a list of any length costs only what its part can show. False when it
// stopped for want of room: the items not reached are counted in APart's note.
template <typename TList, typename TItem, typename TLoad, typename TPrint>
bool PrintSliced(const QJsonObject& AObject, const QString& AKey, TList& ALoaded,
                 std::vector<std::unique_ptr<TItem>> TList::*AItems, const TLoad& ALoad,
                 const TPrint& APrint, TConsolePart& APart)
{
    // With 150 items, the slices are 0–63, 64–127 and 128–149. If the part is full when the third
    // slice is reached, LeaveOut(22, AKey) is noted and false is returned.
    static constexpr qsizetype CPrintSlice = 64;
    const QJsonValue list = AObject.value(AKey);
    const QJsonArray items = list.toArray();
    // The first slice goes into ALoaded with the rest of AObject (a page's
    // information, say), and is loaded even when there are no items, so that
    // a member that is no list is raised as a mismatch.
    for (qsizetype from = 0; from == 0 || from < items.size(); from += CPrintSlice) {
        // Room is checked before each slice, never in the middle of one, so one slice can still
        // push a part past what it keeps; the bounded text cuts the excess.
        if (APart.IsFull()) {
            APart.LeaveOut(items.size() - from, AKey);
            return false;
        }
        // Each slice is a copy of AObject with only the list replaced by that slice's items, so
        // ALoad sees the other members too. When the member is not an array, it is passed on
        // unchanged and the loader meets it as it is.
        QJsonObject sliced = AObject;
        if (list.isArray()) {
            QJsonArray slice;
            for (qsizetype at = from; at < std::min(items.size(), from + CPrintSlice); ++at)
                slice.append(items.at(at));
            sliced.insert(AKey, slice);
        }
        TList next;
        // The first slice loads straight into ALoaded. Each later slice loads into a fresh list,
        // and its items are moved onto ALoaded's list after being printed. So ALoaded ends with
        // every loaded item in order, while its other members come from the first load alone.
        TList& loaded = from == 0 ? ALoaded : next;
        ALoad(loaded, sliced);
        for (std::unique_ptr<TItem>& item : loaded.*AItems) {
            // The item can be null (a null node), so every printer checks its pointer before
            // reading it.
            APrint(item.get());
            if (&loaded != &ALoaded)
                (ALoaded.*AItems).push_back(std::move(item));
        }
    }
    // True only when every slice was printed. PrintProducts and PrintNodes add their AsJSON dump
    // only then, so a partial list is never dumped as if it were whole.
    return true;
}

// How many items a list loads from AItems: the null ones only when it keeps them.
qsizetype LoadedCount(const QJsonValue& AItems, bool AKeepNulls)
{
    // toArray gives an empty array for anything that is not an array, so a missing list counts 0.
    // For [a, null, b], the count is 3 when nulls are kept and 2 when they are not.
    const QJsonArray items = AItems.toArray();
    return AKeepNulls
        ? items.size()
        : qsizetype(std::count_if(items.begin(), items.end(),
                                  [](const QJsonValue& AItem) { return !AItem.isNull(); }));
}

// The loader shared by products and nodes. Collections load through TApiObject::ParseJson instead.
const auto CLoadJson = [](TApiObject& AList, const QJsonObject& AJson) {
    AList.LoadFromJson(AJson);
};

// Each printer adds its block when the data object holds its member.

void PrintShop(const QJsonObject& AData, TConsolePart& ALines)
{
    // The shop is a single object, so it is loaded whole rather than sliced.
    if (!AData.contains(u"shop"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    TShopifyShop shop;
    shop.LoadFromJson(AData[u"shop"_s].toObject());
    ALines << u"ID: "_s + shop.FID << u"Name: "_s + shop.FName << u"Email: "_s + shop.FEmail
           << u"Description: "_s + shop.FDescription;
}

void PrintCollections(const QJsonObject& AData, TConsolePart& ALines)
{
    if (!AData.contains(u"collections"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    // A member that is not an object becomes an empty object, and its edge count prints 0.
    const QJsonObject member = AData[u"collections"_s].toObject();
    ALines << u"Edges.Count: "_s + ConsoleCount(LoadedCount(member[u"edges"_s], false));
    using TCollections = TShopifyConnectionObj<TShopifyCollection>;
    TCollections collections;
    PrintSliced(
        member, u"edges"_s, collections, &TCollections::FEdgesArray,
        [](TApiObject& AList, const QJsonObject& AJson) { TApiObject::ParseJson(AList, AJson); },
        [&ALines](const TCollections::TEdge* AEdge) {
            ALines << QString();
            // Every field falls back to an empty string, so a null edge or node still prints its
            // labels.
            const TShopifyCollection* node = AEdge ? AEdge->FNode.get() : nullptr;
            const QString id = node ? QString(node->FID) : QString();
            ALines << u"Collection "_s + id
                   << u"Edge Cursor: "_s + (AEdge ? AEdge->FCursor : QString()) << u"ID: "_s + id
                   << u"Handle: "_s + (node ? node->FHandle : QString())
                   << u"Title: "_s + (node ? node->FTitle : QString());
        },
        ALines);
}

void PrintProduct(const TShopifyConnectionObj<TShopifyProduct>::TEdge* AEdge, TConsolePart& ALines)
{
    const TShopifyProduct* product = AEdge ? AEdge->FNode.get() : nullptr;
    ALines << QString() << u"Product Edge Cursor: "_s + (AEdge ? AEdge->FCursor : QString())
           << u"Product ID: "_s + (product ? QString(product->FID) : QString())
           << u"Product Handle: "_s + (product ? product->FHandle : QString())
           << u"Product Title: "_s + (product ? product->FTitle : QString());
    // A null product stops after its four labelled lines, with no collections or tags.
    if (!product)
        return;
    if (product->FCollections) {
        for (const auto& collectionEdge : product->FCollections->Edges()) {
            const TShopifyCollection* collection
                = collectionEdge ? collectionEdge->FNode.get() : nullptr;
            ALines << QString()
                   << u"Product Collection Cursor: "_s
                    + (collectionEdge ? collectionEdge->FCursor : QString())
                   << u"Product Collection ID: "_s
                    + (collection ? QString(collection->FID) : QString())
                   << u"Product Collection Handle: "_s
                    + (collection ? collection->FHandle : QString())
                   << u"Product Collection Title: "_s
                    + (collection ? collection->FTitle : QString());
        }
    }
    // The tag count is printed before the tags themselves, one line each.
    ALines << QString() << u"Product Tags Count: "_s + ConsoleCount(product->Tags().size());
    for (const QString& tag : product->Tags())
        ALines << u"Product Tag : "_s + tag;
}

void PrintProducts(const QJsonObject& AData, TConsolePart& ALines)
{
    if (!AData.contains(u"products"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    const QJsonObject member = AData[u"products"_s].toObject();
    ALines << u"Product Edges.Count: "_s + ConsoleCount(LoadedCount(member[u"edges"_s], false));
    using TProducts = TShopifyConnectionObj<TShopifyProduct>;
    TProducts products;
    if (PrintSliced(
            member, u"edges"_s, products, &TProducts::FEdgesArray, CLoadJson,
            [&ALines](const TProducts::TEdge* AEdge) { PrintProduct(AEdge, ALines); }, ALines))
        ALines << QString() << u"Products AsJSON"_s << products.AsJson();
}

void PrintNodes(const QJsonObject& AData, TConsolePart& ALines)
{
    if (!AData.contains(u"nodes"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    // Counted with nulls kept, because each null node still gets its own blank line from the
    // printer below.
    ALines << u"Nodes.Count: "_s + ConsoleCount(LoadedCount(AData[u"nodes"_s], true));
    using TNodes = TShopifyNodes<TShopifyProduct>;
    TNodes nodes;
    if (PrintSliced(
            AData, u"nodes"_s, nodes, &TNodes::FNodesArray, CLoadJson,
            [&ALines](const TShopifyProduct* ANode) {
                ALines << QString();
                // An id the store does not know answers null: a blank line alone.
                if (ANode)
                    ALines << u"Product ID: "_s + ANode->FID
                           << u"Product Handle: "_s + ANode->FHandle
                           << u"Product Title: "_s + ANode->FTitle;
            },
            ALines))
        ALines << QString() << u"Nodes AsJSON"_s << QString() << nodes.AsJson();
}

// What an execute leaves in the output: a new output, or lines to add.
struct TConsoleAnswer
{
    // True only for a 2xx answer, whose text then replaces the whole output. A status text or
    // error message is appended to what is already there.
    bool Replace = false;
    QString Text;
};

// A 2xx answer as the console shows it: the text as it came, the first
// error, the data indented (in the order the store wrote it) and what the
// printers recognise in it, each part bounded.
QString ConsoleAnswerText(TGraphQLResponse& AResponse)
{
    // The raw body comes first, decoded in pieces into a bounded part, so even a huge body is
    // shown only up to the part's limit.
    QByteArrayView content(AResponse.GetContentStream().data());
    QStringList parts;
    TConsolePart raw;
    AppendUtf8(raw.Text(), content);
    parts << raw.Shown();
    if (AResponse.HasErrors()) {
        TConsolePart error;
        error << u"Response Error Message: "_s + AResponse.GetErrorMessage();
        parts << error.Shown();
    }
    const QJsonObject* answerData = AResponse.GetData();
    // Without a data object, only the raw text and the error line, if any, are shown.
    if (!answerData)
        return parts.join(u'\n');
    // The UTF-8 byte order mark is cut so the data member can be found in the raw bytes. Reading
    // the member from the bytes, rather than from the parsed object, keeps the members in the
    // order the store wrote them.
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    TConsolePart data;
    TJSONAncestorHelper::HPrettyPrintJSON(TJSONAncestorHelper::HMemberText(content, u"data"),
                                          data.Text());
    parts << u"Response DataJson:"_s << data.Shown();
    // Each printer gets its own part, so each block is bounded on its own, and the blocks appear
    // in this order.
    for (const auto print : {PrintShop, PrintCollections, PrintProducts, PrintNodes}) {
        TConsolePart printed;
        print(*answerData, printed);
        if (!printed.IsEmpty())
            parts << printed.Shown();
    }
    return parts.join(u'\n');
}

// Sends the document and reads the answer; on a pool thread. The request
// stops once AAlive turns false.
TConsoleAnswer ReadConsoleAnswer(const std::shared_ptr<IShopifyConnection>& AConnection,
                                 const QString& AQuery, const QString& AVariables,
                                 const TQzAliveFlag& AAlive)
{
    try {
        // While this scope lives, the request is asked to stop once the screen's flag turns false.
        // An exception from the request lands in the catch below, which logs it only while the
        // screen is still alive.
        const THTTPAbortScope stopWhenGone([AAlive] { return !AAlive->load(); });
        const std::unique_ptr<TGraphQlClient> client
            = TApiClient::Create<TGraphQlClient>(AConnection);
        client->GetRequest().SetRequestBody(AQuery);
        client->GetRequest().SetRequestVariables(AVariables);
        client->Execute();
        TGraphQLResponse& response = client->GetResponse();
        // A non-2xx answer shows only its status text, added to the output.
        if (!response.IsSuccessful())
            return {false, response.GetStatusText()};
        return {true, ConsoleAnswerText(response)};
    } catch (const std::exception& E) {
        if (AAlive->load())
            Log::Exception(E, u"TChildGraphQL.ExecuteQuery"_s);
        // The kit's Exception gives its own message. Any other exception falls back to what(),
        // read in the local 8-bit encoding.
        const auto* error = dynamic_cast<const Exception*>(&E);
        return {false, error ? error->Message() : QString::fromLocal8Bit(E.what())};
    }
}

QPushButton* NewConsoleButton(const QString& AName, int AWidth, QWidget* AParent)
{
    auto* button = new QPushButton(AName, AParent);
    button->setObjectName(AName);
    button->setFixedSize(AWidth, TChildGraphQL::CButtonHeight);
    return button;
}

TQzMemo* NewConsoleMemo(const QString& AName, const QString& AText)
{
    auto* memo = new TQzMemo;
    memo->setObjectName(AName);
    memo->setPlainText(AText);
    return memo;
}

} // namespace

TChildGraphQL::TChildGraphQL(QWidget* AOwner)
    : TChildView(AOwner)
{
    LabelTitle->setText(u"Custom GraphQL"_s);
    cbFormatQuery = new TQzCheckBox(lHeader);
    cbFormatQuery->setObjectName(u"cbFormatQuery"_s);
    cbFormatQuery->setText(u"cbFormatQuery"_s);
    cbFormatQuery->setFixedSize(CFormatWidth, CButtonHeight);
    btnBuildQuery = NewConsoleButton(u"btnBuildQuery"_s, CBuildWidth, lHeader);
    btnExecQuery = NewConsoleButton(u"btnExecQuery"_s, CExecWidth, lHeader);
    TControlHelper::HSetStyleLookup(btnExecQuery, u"button.active.style"_s);
    auto* headerLayout = static_cast<QBoxLayout*>(lHeader->layout());
    for (QWidget* control :
         {static_cast<QWidget*>(cbFormatQuery), static_cast<QWidget*>(btnBuildQuery),
          static_cast<QWidget*>(btnExecQuery)}) {
        headerLayout->addSpacing(CButtonSpacing);
        headerLayout->addWidget(control);
    }

    mQuery = NewConsoleMemo(u"mQuery"_s, CConsoleSampleQuery);
    mVariables = NewConsoleMemo(u"mVariables"_s, CConsoleSampleVariables);
    mResults = NewConsoleMemo(u"mResults"_s, QString());
    mQuery->setMinimumHeight(CParamsMinHeight);
    mVariables->setMinimumHeight(CParamsMinHeight);

    splParams = new QSplitter(Qt::Vertical);
    splParams->setObjectName(u"splParams"_s);
    TControlHelper::HSetStyleLookup(splParams, u"splitter.horizontal"_s);
    splParams->setChildrenCollapsible(false);
    splParams->addWidget(mQuery);
    splParams->addWidget(mVariables);
    splParams->setStretchFactor(0, 1);
    splParams->setStretchFactor(1, 0);
    splParams->setSizes({CVariablesHeight, CVariablesHeight});

    auto* lQuery = new QWidget;
    lQuery->setObjectName(u"lQuery"_s);
    auto* queryLayout = new QVBoxLayout(lQuery);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    queryLayout->addWidget(splParams);
    lQuery->setMinimumWidth(CQueryMinWidth);
    mResults->setMinimumWidth(CQueryMinWidth);

    splQuery = new QSplitter(Qt::Horizontal, lClient);
    splQuery->setObjectName(u"splQuery"_s);
    TControlHelper::HSetStyleLookup(splQuery, u"splitter.vertical"_s);
    splQuery->setChildrenCollapsible(false);
    splQuery->addWidget(lQuery);
    splQuery->addWidget(mResults);
    splQuery->setStretchFactor(0, 0);
    splQuery->setStretchFactor(1, 1);
    splQuery->setSizes({CQueryWidth, CQueryWidth});
    lClient->layout()->addWidget(splQuery);

    connect(btnBuildQuery, &QPushButton::clicked, this, &TChildGraphQL::btnBuildQueryClick);
    connect(btnExecQuery, &QPushButton::clicked, this, &TChildGraphQL::btnExecQueryClick);
}

TChildGraphQL::~TChildGraphQL()
{
    // The task holds its own copy of the flag, so it reads false from this point on.
    FAlive->store(false);
}

void TChildGraphQL::btnBuildQueryClick()
{
    auto query = TGraphQLObject::Query(QString());
    query.EnterField(u"collections"_s)
        .AddArgument(u"first"_s, 5)
        .EnterField(u"pageInfo"_s)
        .AddField(u"hasNextPage"_s)
        .ExitField()
        .EnterField(u"edges"_s)
        .AddField(u"cursor"_s)
        .EnterField(u"node"_s)
        .AddField({u"id"_s, u"handle"_s, u"title"_s, u"productsCount"_s})
        .EnterField(u"ruleSet"_s)
        .AddField(u"appliedDisjunctively"_s)
        .ExitField()
        .ExitField()
        .ExitField()
        .ExitField();
    // Appended to the results as one entry, indented when cbFormatQuery is checked. Nothing is
    // sent to the store.
    AddLines({cbFormatQuery->isChecked() ? std::move(query).ToPrettyString()
                                         : std::move(query).ToString()});
}

void TChildGraphQL::btnExecQueryClick()
{
    ExecuteQuery();
}

void TChildGraphQL::ExecuteQuery()
{
    // A second execute while one is running is ignored, and the button is disabled as well until
    // ShowAnswer.
    if (FExecuting)
        return;
    QString variables = mVariables->toPlainText();
    // Variables that are only blank are sent as an empty string. Anything else must parse as JSON,
    // or a message is added and nothing is sent.
    if (TQzStringHelper::Trim(variables).isEmpty()) {
        variables.clear();
    } else {
        try {
            QzParseJson(variables.toUtf8());
        } catch (const EJSONParseException& E) {
            AddLines({u"The variables are not valid JSON: "_s + E.Message()});
            return;
        }
    }
    std::shared_ptr<IShopifyConnection> connection;
    // Without the connection service, the error is both logged and shown, and no state changes.
    if (!TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(), connection)) {
        const EInvalidOperation error(u"Service IShopifyConnection not found"_s);
        Log::Exception(error, u"TChildGraphQL.ExecuteQuery"_s);
        AddLines({error.Message()});
        return;
    }
    FExecuting = true;
    btnExecQuery->setEnabled(false);
    Progress()->Start(0, 0);
    // The query and variables are captured as text now, so edits made during the request do not
    // change what is sent.
    TQzTask::RunTask([this, alive = TQzAliveFlag(FAlive), connection = std::move(connection),
                      query = mQuery->toPlainText(), variables] {
        const TConsoleAnswer answer = ReadConsoleAnswer(connection, query, variables, alive);
        // The answer goes back to the main thread together with the alive flag. ShowAnswer is what
        // clears FExecuting and re-enables the button.
        TMainThread::Queue(alive, [this, answer] { ShowAnswer(answer.Replace, answer.Text); });
    });
}

void TChildGraphQL::ShowAnswer(bool AReplace, const QString& AText)
{
    FExecuting = false;
    Progress()->Stop();
    btnExecQuery->setEnabled(true);
    if (AReplace)
        mResults->setPlainText(AText);
    else
        AddLines({AText});
}

void TChildGraphQL::AddLines(const QStringList& ALines)
{
    // An empty list adds nothing. Otherwise the lines are joined and appended as one block.
    if (!ALines.isEmpty())
        mResults->appendPlainText(ALines.join(u'\n'));
}
