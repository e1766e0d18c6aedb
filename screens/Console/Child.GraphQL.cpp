#include "Child.GraphQL.h"

#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Platform.h"
#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.API.Types.h"

#include <QtCore/QJsonObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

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

const QString CConsoleSampleVariables = u"{\n"
                                        "  \"ids\": [\n"
                                        "    \"gid://shopify/Product/1001\",\n"
                                        "    \"gid://shopify/Product/1002\",\n"
                                        "    \"gid://shopify/Product/1003\"\n"
                                        "  ]\n"
                                        "}"_s;

QString ConsoleSeparator()
{
    return QString(TChildGraphQL::CSeparatorLength, u'-');
}

QString ConsoleCount(qsizetype ACount)
{
    return QString::number(ACount);
}

// Each printer adds its block when the data object holds its member.

void PrintShop(const QJsonObject& AData, QStringList& ALines)
{
    if (!AData.contains(u"shop"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    TShopifyShop shop;
    shop.LoadFromJson(AData[u"shop"_s].toObject());
    ALines << u"ID: "_s + shop.FID << u"Name: "_s + shop.FName << u"Email: "_s + shop.FEmail
           << u"Description: "_s + shop.FDescription;
}

void PrintCollections(const QJsonObject& AData, QStringList& ALines)
{
    if (!AData.contains(u"collections"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    TShopifyConnectionObj<TShopifyCollection> collections;
    TApiObject::ParseJson(collections, AData[u"collections"_s].toObject());
    ALines << u"Edges.Count: "_s + ConsoleCount(collections.Count());
    for (const auto& edge : collections.Edges()) {
        ALines << QString();
        const TShopifyCollection* node = edge ? edge->FNode.get() : nullptr;
        const QString id = node ? QString(node->FID) : QString();
        ALines << u"Collection "_s + id << u"Edge Cursor: "_s + (edge ? edge->FCursor : QString())
               << u"ID: "_s + id << u"Handle: "_s + (node ? node->FHandle : QString())
               << u"Title: "_s + (node ? node->FTitle : QString());
    }
}

void PrintProducts(const QJsonObject& AData, QStringList& ALines)
{
    if (!AData.contains(u"products"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    TShopifyConnectionObj<TShopifyProduct> products;
    products.LoadFromJson(AData[u"products"_s].toObject());
    ALines << u"Product Edges.Count: "_s + ConsoleCount(products.Count());
    for (const auto& edge : products.Edges()) {
        const TShopifyProduct* product = edge ? edge->FNode.get() : nullptr;
        ALines << QString() << u"Product Edge Cursor: "_s + (edge ? edge->FCursor : QString())
               << u"Product ID: "_s + (product ? QString(product->FID) : QString())
               << u"Product Handle: "_s + (product ? product->FHandle : QString())
               << u"Product Title: "_s + (product ? product->FTitle : QString());
        if (!product)
            continue;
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
        ALines << QString() << u"Product Tags Count: "_s + ConsoleCount(product->Tags().size());
        for (const QString& tag : product->Tags())
            ALines << u"Product Tag : "_s + tag;
    }
    ALines << QString() << u"Products AsJSON"_s << products.AsJson();
}

void PrintNodes(const QJsonObject& AData, QStringList& ALines)
{
    if (!AData.contains(u"nodes"_s))
        return;
    ALines << QString() << ConsoleSeparator();
    TShopifyNodes<TShopifyProduct> nodes;
    nodes.LoadFromJson(AData);
    ALines << u"Nodes.Count: "_s + ConsoleCount(nodes.Count());
    for (const auto& node : nodes.Nodes()) {
        ALines << QString();
        // An id the store does not know answers null: a blank line alone.
        if (node)
            ALines << u"Product ID: "_s + node->FID << u"Product Handle: "_s + node->FHandle
                   << u"Product Title: "_s + node->FTitle;
    }
    ALines << QString() << u"Nodes AsJSON"_s << QString() << nodes.AsJson();
}

// The answer's "data" member, indented, in the order the store wrote it.
QString ConsolePrettyData(const QString& AContent)
{
    const TJsonValue answer = TJsonValue::Parse(AContent);
    const TJsonValue* data = answer.Find(u"data"_s);
    QString text = data ? TJSONAncestorHelper::PrettyPrintJSON(data->ToJsonString()) : QString();
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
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
    AddLines({cbFormatQuery->isChecked() ? std::move(query).ToPrettyString()
                                         : std::move(query).ToString()});
}

void TChildGraphQL::btnExecQueryClick()
{
    ExecuteQuery();
}

void TChildGraphQL::ExecuteQuery()
{
    // The lines made before a failure are shown with it.
    QStringList lines;
    try {
        std::shared_ptr<IShopifyConnection> connection;
        if (!TPlatformServicesHelper::HSupportsPlatformService(IShopifyConnection::IID(),
                                                               connection))
            throw EInvalidOperation(u"Service IShopifyConnection not found"_s);
        const std::unique_ptr<TGraphQlClient> client
            = TApiClient::Create<TGraphQlClient>(connection);
        client->GetRequest().SetRequestBody(mQuery->toPlainText());
        client->GetRequest().SetRequestVariables(mVariables->toPlainText());
        client->Execute();
        TGraphQLResponse& response = client->GetResponse();
        if (!response.IsSuccessful()) {
            lines << response.GetStatusText();
        } else {
            const QString content = QString::fromUtf8(response.GetContentStream().data());
            mResults->setPlainText(content);
            if (response.HasErrors())
                lines << u"Response Error Message: "_s + response.GetErrorMessage();
            if (const QJsonObject* answerData = response.GetData()) {
                lines << u"Response DataJson:"_s << ConsolePrettyData(content);
                PrintShop(*answerData, lines);
                PrintCollections(*answerData, lines);
                PrintProducts(*answerData, lines);
                PrintNodes(*answerData, lines);
            }
        }
    } catch (const std::exception& E) {
        Log::Exception(E, u"TChildGraphQL.ExecuteQuery"_s);
        const auto* error = dynamic_cast<const Exception*>(&E);
        lines << (error ? error->Message() : QString::fromLocal8Bit(E.what()));
    }
    AddLines(lines);
}

void TChildGraphQL::AddLines(const QStringList& ALines)
{
    if (!ALines.isEmpty())
        mResults->appendPlainText(ALines.join(u'\n'));
}
