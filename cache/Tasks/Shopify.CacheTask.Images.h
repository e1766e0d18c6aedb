#pragma once

// The cache tasks that fetch the images of given products or collections
// into the cache, so that the grids' thumbnail providers learn their URLs.
//
// A task keeps the ids still to fetch (FCacheIDs, in the order handed in,
// without repeats) and asks the store for the first 100 of them at a time
// (FExecIDs); a batch stays pending until it is written, so a request that
// is asked again asks for the same batch. Ids may be added while the task
// runs; they are fetched in a later batch of the same task. After each batch
// the task announces it (TMessageProductCacheTaskChange or
// TMessageCollectionCacheTaskChange, in the worker's thread), also when it
// wrote nothing. The task completes when a batch leaves no id pending; the
// check and the change of status are one step under the lock, so an id added
// at that moment is either fetched or refused (AddCacheIDs).
//
// The store prices a look-up by ids per id: a batch whose cost is above the
// store's limit (MAX_COST_EXCEEDED) is halved and asked again, down to one
// id, and later batches keep the smaller size.
//
// A node whose rows cannot be written is logged and counts as done. The
// batch's transaction is committed also when an error ends it; that error
// ends the task as failed, as does an answer without "nodes".
//
// Threads: AddCacheIDs (and SetArgs) on any thread, usually the main one;
// everything else of a batch on the task's worker.

#include "Qz.Data.Query.h"
#include "Shopify.CacheManager.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TShopifyImage;

// The ids whose images a grid's thumbnail provider has asked of the image
// cache tasks, pending in a task or answered: an id is asked once, as asking
// again would mostly bring the same answer. An id is forgotten, so that it
// may be asked again, when a task gives it up unanswered (it failed, or was
// cleared), and when the user refreshes the page that shows it: its images
// may have changed in the store since. Any thread.
class TImageRequests
{
public:
    // The ids of AIDs not asked yet, in their order, without repeats; from
    // now on they count as asked.
    QStringList Take(const QStringList& AIDs);
    // The ids of AIDs count as not asked.
    void Forget(const QStringList& AIDs);

private:
    // Guards FAsked.
    mutable std::mutex FLock;
    QSet<QString> FAsked;
};

class TImageCacheTask : public TCacheTask
{
public:
    static constexpr int CBatchSize = 100;

    // The ids still pending go back to the providers that asked for them.
    ~TImageCacheTask() override;

    // "cache_ids" (exact) with a QStringList adds the ids (AddCacheIDs);
    // other names and values are ignored. Also while the task runs.
    TCacheTask& SetArgs(const QString& AArgs, const QVariant& AValue) override;
    // Appends each id not held yet, in the list's order. False, taking
    // nothing, once the task has completed or failed: ids handed to it then
    // would never be fetched, so the caller starts another task with them.
    // The ids that are still pending when the task goes are given back to
    // ARequests, when given.
    bool AddCacheIDs(const QStringList& AIDs,
                     const std::shared_ptr<TImageRequests>& ARequests = nullptr);

    // The ids still to fetch, the batch in flight included.
    QStringList GetCacheIDs() const;
    // The most ids a request asks for.
    int GetBatchSize() const { return FBatchSize.load(); }

protected:
    // Selects the batch, then the descendant's document.
    QString BuildQuery() final;
    // {"ids":[the batch]}, compact and plain ASCII; empty without a batch.
    QString BuildQueryVariables() final;
    bool DoUpdateCacheData(const QJsonObject& AData) final;
    // Halves a batch the store finds too costly.
    bool DoRequestRefused(const TGraphQLResponse& AResponse) override;

    // The document asking for the nodes of $ids.
    virtual QString BuildNodesQuery() const = 0;
    // The statement writing one image row; its parameters are typed here.
    virtual QString GetUpsertSQL() const = 0;
    // Writes the rows of one node of the answer, the APosition-th (from 1);
    // false when it had none to write (a node without an id is logged).
    virtual bool WriteNode(const QJsonObject& ANode, qsizetype APosition, TFDCommand& ACommand) = 0;
    // Worker thread: tells the thumbnail providers a batch was written.
    virtual void SendBatchMessage() const = 0;

    // Binds the values every image row has.
    static void BindImage(TFDParams& AParams, const QString& AParentID,
                          const TShopifyImage& AImage);

private:
    // The batch: the first ids pending, at most the batch size.
    void SelectBatch();
    // The batch leaves the pending ids.
    void RemoveDone();
    // Whether ids are pending; when none are, the task has completed.
    bool HasMoreOrComplete();
    static void SetParamTypes(TFDParams& AParams);

    // Guards FCacheIDs, FExecIDs and FRequests, which the worker and
    // AddCacheIDs share.
    mutable std::mutex FLock;
    QStringList FCacheIDs;
    QStringList FExecIDs;
    std::vector<std::weak_ptr<TImageRequests>> FRequests;
    std::atomic<int> FBatchSize {CBatchSize};
};

// The images of products, up to 50 each, into table images.
class TProductImagesCacheTask : public TImageCacheTask
{
public:
    QString GetName() const override { return QStringLiteral("image_cache_task"); }
    TCacheTaskGroup GetGroup() const override { return TCacheTaskGroups::Products; }

protected:
    QString BuildNodesQuery() const override;
    QString GetUpsertSQL() const override;
    bool WriteNode(const QJsonObject& ANode, qsizetype APosition, TFDCommand& ACommand) override;
    void SendBatchMessage() const override;
};

// The one image of each collection into table collection_image; a collection
// without an image writes nothing.
class TCollectionImagesCacheTask : public TImageCacheTask
{
public:
    QString GetName() const override { return QStringLiteral("image_collections_cache_task"); }
    TCacheTaskGroup GetGroup() const override { return TCacheTaskGroups::Collections; }

protected:
    QString BuildNodesQuery() const override;
    QString GetUpsertSQL() const override;
    bool WriteNode(const QJsonObject& ANode, qsizetype APosition, TFDCommand& ACommand) override;
    void SendBatchMessage() const override;
};
