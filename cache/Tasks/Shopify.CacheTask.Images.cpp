/*
 * Fills the image tables of the cache for given product or collection ids. Ids are queued through
 * SetArgs or AddCacheIDs; each request takes the first FBatchSize of them, asks the store for
 * those nodes by id and writes their images in one transaction. The ids written are dropped, and
 * the task completes once the queue is empty; a refusal for cost halves the batch. TImageRequests
 * is a set of ids already asked for that tasks can share, and a task that is freed gives back the
 * ids it never wrote. Descendants supply the query, the upsert, the writing of one node and the
 * message sent after each answer.
 */
#include "Shopify.CacheTask.Images.h"

#include "Qz.FireDAC.h"
#include "Qz.GraphQL.h"
#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.API.Types.h"
#include "Shopify.Classes.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.Messaging.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

namespace {

// transformedSrc with its arguments is one leaf.
const QStringList CImageFields {
    QStringLiteral("id"),          QStringLiteral("altText"),
    QStringLiteral("width"),       QStringLiteral("height"),
    QStringLiteral("originalSrc"), QStringLiteral("transformedSrc(maxWidth: 300, maxHeight: 300)")};

// True when any GraphQL error carries the extension code MAX_COST_EXCEEDED; null errors and null
// extensions are passed over.
bool IsMaxCostExceeded(const TGraphQLResponse& AResponse)
{
    for (const auto& error : AResponse.GetGqlResponse().GetErrors()) {
        if (error && error->FExtensions && error->FExtensions->FCode == u"MAX_COST_EXCEEDED")
            return true;
    }
    return false;
}

// The document of a look-up by ids whose nodes are spread as AFragment.
QString NodesQuery(const QString& AQueryName, const QString& AFragment, const QString& AType,
                   const std::function<void(TGraphQLObject&)>& AFields)
{
    // Declares a variable ids of type [ID!]!, passes it to nodes and spreads AFragment there, then
    // defines AFragment on AType with the fields that AFields adds; the ids themselves travel with
    // the variables.
    return TGraphQLObject::Query(AQueryName)
        .AddArgument(TGQLParam(QStringLiteral("ids")), QStringLiteral("[ID!]!"))
        .EnterField(QStringLiteral("nodes"))
        .AddArgument(QStringLiteral("ids"), TGQLParam(QStringLiteral("ids")))
        .AddFragment(AFragment)
        .ExitField()
        .EnterFragmentDefinition(AFragment, AType)
        .Add(AFields)
        .ExitFragmentDefinition()
        .ToString();
}

} // namespace

// --- TImageRequests ---------------------------------------------------------

QStringList TImageRequests::Take(const QStringList& AIDs)
{
    const std::lock_guard lock(FLock);
    // Returns only the ids that no caller has asked for before, and marks them as asked. With a on
    // record, [a, b, b] gives [b], since the first b is marked before the second is looked at.
    QStringList taken;
    for (const QString& id : AIDs) {
        if (!FAsked.contains(id)) {
            FAsked.insert(id);
            taken.append(id);
        }
    }
    return taken;
}

void TImageRequests::Forget(const QStringList& AIDs)
{
    const std::lock_guard lock(FLock);
    for (const QString& id : AIDs)
        FAsked.remove(id);
}

// --- TImageCacheTask --------------------------------------------------------

TImageCacheTask::~TImageCacheTask()
{
    // Gives the ids still queued back to every shared set that is still alive, so that another
    // task can ask for them. Ids already written were dropped from FCacheIDs, so they stay marked
    // as asked.
    const std::lock_guard lock(FLock);
    for (const std::weak_ptr<TImageRequests>& requests : FRequests) {
        if (const std::shared_ptr<TImageRequests> owner = requests.lock())
            owner->Forget(FCacheIDs);
    }
}

TCacheTask& TImageCacheTask::SetArgs(const QString& AArgs, const QVariant& AValue)
{
    // Only a string list under cache_ids is taken, and it is queued without a shared set; any
    // other name or value type is ignored.
    if (AArgs == u"cache_ids" && AValue.typeId() == QMetaType::QStringList)
        AddCacheIDs(AValue.toStringList());
    return *this;
}

bool TImageCacheTask::AddCacheIDs(const QStringList& AIDs,
                                  const std::shared_ptr<TImageRequests>& ARequests)
{
    const std::lock_guard lock(FLock);
    // A task that has completed or failed takes no more ids and returns false. The check is made
    // under the same lock as HasMoreOrComplete, so ids are either added before the last answer's
    // check or refused.
    const TQzTaskStatus status = GetStatus();
    if (status == TQzTaskStatus::Complete || status == TQzTaskStatus::Error)
        return false;
    // Order is kept and duplicates are dropped: the queue [a, b] plus [b, c] gives [a, b, c].
    for (const QString& id : AIDs) {
        if (!FCacheIDs.contains(id))
            FCacheIDs.append(id);
    }
    // A shared set is recorded only once, compared by the object it points to, so the destructor
    // forgets the ids in it only once.
    if (ARequests
        && std::none_of(FRequests.cbegin(), FRequests.cend(),
                        [&ARequests](const std::weak_ptr<TImageRequests>& AKnown) {
                            return AKnown.lock() == ARequests;
                        }))
        FRequests.push_back(ARequests);
    return true;
}

QStringList TImageCacheTask::GetCacheIDs() const
{
    const std::lock_guard lock(FLock);
    return FCacheIDs;
}

QString TImageCacheTask::BuildQuery()
{
    // The batch is chosen here, and BuildQueryVariables sends this same FExecIDs.
    SelectBatch();
    return BuildNodesQuery();
}

QString TImageCacheTask::BuildQueryVariables()
{
    QStringList batch;
    {
        const std::lock_guard lock(FLock);
        batch = FExecIDs;
    }
    if (batch.isEmpty())
        return QString();
    TJsonValue ids = TJsonValue::Array();
    for (const QString& id : std::as_const(batch))
        ids.Append(TJsonValue(id));
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("ids"), std::move(ids));
    return variables.ToJsonString();
}

bool TImageCacheTask::DoUpdateCacheData(const QJsonObject& AData)
{
    const QJsonValue nodes = AData.value(QStringLiteral("nodes"));
    // An answer without a nodes array raises before anything is opened or written.
    if (!nodes.isArray())
        throw EJSONException(QStringLiteral("The answer holds no \"nodes\" to write"));

    const std::shared_ptr<IDataConnection> database = DataConnection();
    TFDCommand command;
    database->AttachDataSet(&command);
    command.SetCommandText(GetUpsertSQL());
    SetParamTypes(command.Params());

    std::exception_ptr failure;
    {
        // CheckCacheOpen raises outside the try, before any row is written, so the commit below is
        // never reached for it.
        TDataTransaction transaction(*database);
        CheckCacheOpen(*database);
        try {
            TRowErrors rowErrors(*this);
            const QJsonArray list = nodes.toArray();
            for (qsizetype i = 0; i < list.size(); ++i) {
                // An id the store no longer has answers null.
                if (!list[i].isObject())
                    continue;
                // A node that raises is logged and counted by rowErrors while the other nodes go
                // on; a node that WriteNode declines counts neither way.
                try {
                    if (WriteNode(list[i].toObject(), i + 1, command))
                        rowErrors.Written();
                } catch (const std::exception& E) {
                    rowErrors.Failed(E);
                }
            }
            // Raises when rows came and none could be written; that failure, like any other here,
            // is held and raised again after the commit.
            rowErrors.Check();
        } catch (...) {
            failure = std::current_exception();
        }
        // The commit runs even after a failure, so the rows that were written stay.
        transaction.Commit();
    }

    bool more = false;
    // Only a good answer drops its batch from the queue; after a failure the batch stays queued.
    if (!failure) {
        RemoveDone();
        more = HasMoreOrComplete();
    }
    // This message is sent after every answer that reached the writing, whether it failed or not.
    SendBatchMessage();
    if (failure)
        std::rethrow_exception(failure);
    return more;
}

bool TImageCacheTask::DoRequestRefused(const TGraphQLResponse& AResponse)
{
    // Only a refusal for cost is handled here; any other refusal counts as a failed request.
    if (!IsMaxCostExceeded(AResponse))
        return false;
    int batch = 0;
    {
        const std::lock_guard lock(FLock);
        batch = int(FExecIDs.size());
    }
    // A single id cannot be split, so the refusal counts as a failure.
    if (batch <= 1)
        return false;
    // A refused batch of 50 ids sets 25, and later refusals give 12, 6, 3 and 1; the next
    // SelectBatch takes the smaller batch.
    FBatchSize.store(batch / 2);
    Log::w(QStringLiteral("%1.DoRequestRefused: %2 ids cost more than the store allows at once; "
                          "asking for %3 at a time")
               .arg(ClassName())
               .arg(batch)
               .arg(batch / 2));
    return true;
}

// Binds the columns that both image tables share; position is bound by the product task alone.
void TImageCacheTask::BindImage(TFDParams& AParams, const QString& AParentID,
                                const TShopifyImage& AImage)
{
    AParams.ParamByName(QStringLiteral("id")).SetValue(QString(AImage.FID));
    AParams.ParamByName(QStringLiteral("id_parent")).SetValue(AParentID);
    AParams.ParamByName(QStringLiteral("altText")).SetValue(AImage.FAltText);
    AParams.ParamByName(QStringLiteral("width")).SetValue(AImage.FWidth);
    AParams.ParamByName(QStringLiteral("height")).SetValue(AImage.FHeight);
    AParams.ParamByName(QStringLiteral("originalSrc")).SetValue(AImage.FOriginalSrc);
    AParams.ParamByName(QStringLiteral("transformedSrc")).SetValue(AImage.FTransformedSrc);
}

void TImageCacheTask::SelectBatch()
{
    // A size larger than the queue takes all of it: 3 queued ids with a size of 50 give 3.
    const int size = FBatchSize.load();
    const std::lock_guard lock(FLock);
    FExecIDs = FCacheIDs.mid(0, size);
}

void TImageCacheTask::RemoveDone()
{
    const std::lock_guard lock(FLock);
    // Takes out the ids of the answer just written, including those the store answered with null;
    // ids queued since the batch was chosen stay.
    for (const QString& id : std::as_const(FExecIDs))
        FCacheIDs.removeOne(id);
    FExecIDs.clear();
}

bool TImageCacheTask::HasMoreOrComplete()
{
    const std::lock_guard lock(FLock);
    if (!FCacheIDs.isEmpty())
        return true;
    SetStatus(TQzTaskStatus::Complete);
    return false;
}

void TImageCacheTask::SetParamTypes(TFDParams& AParams)
{
    // FindParam passes over names the command lacks, so position is typed only where the upsert
    // has that column.
    const auto typed = [&AParams](const QString& AName, TFieldType AType, int ASize = 0) {
        if (TFDParam* param = AParams.FindParam(AName))
            TFDParamHelper::SetProperties(*param, AType, ASize);
    };
    typed(QStringLiteral("id"), TFieldType::WideString, 64);
    typed(QStringLiteral("id_parent"), TFieldType::WideString, 64);
    // The column is TEXT and the store allows alt texts of 512 characters:
    // no limit here, or a long one would cost the product all its images.
    typed(QStringLiteral("altText"), TFieldType::WideMemo);
    typed(QStringLiteral("width"), TFieldType::Integer);
    typed(QStringLiteral("height"), TFieldType::Integer);
    typed(QStringLiteral("originalSrc"), TFieldType::WideString, 512);
    typed(QStringLiteral("transformedSrc"), TFieldType::WideString, 512);
    typed(QStringLiteral("position"), TFieldType::Integer);
}

// --- TProductImagesCacheTask ------------------------------------------------

QString TProductImagesCacheTask::BuildNodesQuery() const
{
    return NodesQuery(QStringLiteral("getProductByIDs"), QStringLiteral("ProductImages"),
                      QStringLiteral("Product"), [](TGraphQLObject& AProduct) {
                          // At most 50 images are asked for per product, each under edges and
                          // node.
                          AProduct.AddField(QStringLiteral("id"))
                              .EnterField(QStringLiteral("images"))
                              .AddArgument(QStringLiteral("first"), 50)
                              .EnterField(QStringLiteral("edges"))
                              .EnterField(QStringLiteral("node"))
                              .AddField(CImageFields);
                      });
}

QString TProductImagesCacheTask::GetUpsertSQL() const
{
    // The row is keyed on the image id, so an image asked for again has its fields and position
    // replaced.
    return QStringLiteral(
        "INSERT INTO images ( id, id_parent, altText, width, height, originalSrc, transformedSrc, "
        "position ) VALUES ( :id, :id_parent, :altText, :width, :height, :originalSrc, "
        ":transformedSrc, :position) ON CONFLICT (ID) DO UPDATE SET altText = :altText, "
        "width = :width, height = :height, originalSrc = :originalSrc, "
        "transformedSrc = :transformedSrc, position = :position");
}

bool TProductImagesCacheTask::WriteNode(const QJsonObject& ANode, qsizetype APosition,
                                        TFDCommand& ACommand)
{
    TShopifyProduct product;
    product.LoadFromJson(ANode);
    // A product without the images field writes nothing and counts as neither written nor failed.
    if (!IsWritable(&product, APosition, QStringLiteral("product")) || !product.FImages)
        return false;
    const auto& edges = product.FImages->Edges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const TShopifyImage* image = edges[i] ? edges[i]->FNode.get() : nullptr;
        if (!IsWritable(image, qsizetype(i) + 1, QStringLiteral("image of ") + product.FID))
            continue;
        BindImage(ACommand.Params(), product.FID, *image);
        // Position is the 1-based index among all edges, skipped ones included: the edges [a,
        // null, b] give positions 1 and 3.
        ACommand.ParamByName(QStringLiteral("position")).SetValue(int(i) + 1);
        // An Execute that raises ends this product and leaves its later images unwritten; the
        // images before it stay.
        ACommand.Execute();
    }
    return true;
}

void TProductImagesCacheTask::SendBatchMessage() const
{
    TMessageManager::DefaultManager().SendMessage(TMessageProductCacheTaskChange());
}

// --- TCollectionImagesCacheTask ---------------------------------------------

QString TCollectionImagesCacheTask::BuildNodesQuery() const
{
    return NodesQuery(QStringLiteral("getNodeByIDs"), QStringLiteral("NodeImage"),
                      QStringLiteral("Collection"), [](TGraphQLObject& ACollection) {
                          ACollection.AddField(QStringLiteral("id"))
                              .EnterField(QStringLiteral("image"))
                              .AddField(CImageFields);
                      });
}

QString TCollectionImagesCacheTask::GetUpsertSQL() const
{
    return QStringLiteral(
        "INSERT INTO collection_image ( id, id_parent, altText, width, height, originalSrc, "
        "transformedSrc ) VALUES ( :id, :id_parent, :altText, :width, :height, :originalSrc, "
        ":transformedSrc ) ON CONFLICT (ID) DO UPDATE SET altText = :altText, width = :width, "
        "height = :height, originalSrc = :originalSrc, transformedSrc = :transformedSrc");
}

bool TCollectionImagesCacheTask::WriteNode(const QJsonObject& ANode, qsizetype APosition,
                                           TFDCommand& ACommand)
{
    TShopifyCollection collection;
    collection.LoadFromJson(ANode);
    // A collection without an image has nothing to write.
    if (!IsWritable(&collection, APosition, QStringLiteral("collection")) || !collection.FImage
        || collection.FImage->FID.IsEmpty())
        return false;
    BindImage(ACommand.Params(), collection.FID, *collection.FImage);
    ACommand.Execute();
    return true;
}

void TCollectionImagesCacheTask::SendBatchMessage() const
{
    TMessageManager::DefaultManager().SendMessage(TMessageCollectionCacheTaskChange());
}
