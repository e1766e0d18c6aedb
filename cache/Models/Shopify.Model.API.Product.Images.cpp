/*
 * Runs both image operations through the core's mutation controller and returns at once.
 * RemoveImage queues productDeleteImages with the product id and image ids. AddImages queues a
 * TProductAppendImagesMutation whose DoExecute, in the background, keeps the files whose extension
 * names an accepted image type, asks stagedUploadsCreate for one target per file, posts each file
 * as a multipart form to its target and sends productAppendImages with the keys of the targets
 * that answered 201. Finish handlers reach the model's events only while its FAlive token lives.
 * Failed steps report through DoError and the remaining work goes on.
 */
#include "Shopify.Model.API.Product.Images.h"

#include "Qz.JSON.h"
#include "Qz.Logs.h"
#include "Qz.Net.Curl.h"
#include "Qz.Net.Multipart.h"
#include "Shopify.API.Connection.h"
#include "Shopify.API.Input.Types.h"
#include "Shopify.Config.h"
#include "Shopify.Services.h"
#include "Shopify.Tasks.Http.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <utility>

namespace {

const QString ImageKinds = QStringLiteral("PNG, JPEG, GIF, WebP or HEIC");

// Why an upload did not count, for the user.
QString StatusReason(const THTTPResponse& AResponse)
{
    const QString text = AResponse.GetStatusText();
    const QString code = QString::number(qint32(AResponse.GetStatusCode()));
    // Status 403 with text Forbidden gives "403 Forbidden"; with no text just "403".
    return text.isEmpty() ? code : code + u' ' + text;
}

// The core's mutation controller; null, logged, when there is none.
std::shared_ptr<IMutationController> MutationController(const QString& AMutationName,
                                                        const TShopifyID& AProductID)
{
    // Without Core or without a controller a warning names the mutation and the product, and the
    // caller drops the work.
    std::shared_ptr<IMutationController> controller
        = Core ? Core->GetMutationController() : nullptr;
    if (!controller)
        Log::w(QStringLiteral("TModelProductImagesApiData: no mutation controller, %1 of %2 not "
                              "sent")
                   .arg(AMutationName, AProductID));
    return controller;
}

// ": detail", or nothing for an empty detail.
QString Detail(const QString& AText)
{
    // An error "timeout" gives ": timeout", ready to be appended to a message.
    return AText.isEmpty() ? QString() : QStringLiteral(": ") + AText;
}

} // namespace

// --- TModelProductImagesApiData -----------------------------------------------

TModelProductImagesApiData::TModelProductImagesApiData() = default;

TModelProductImagesApiData::~TModelProductImagesApiData() = default;

void TModelProductImagesApiData::AddImages(const TShopifyID& AProdID, const QStringList& AFiles)
{
    const std::shared_ptr<IMutationController> controller
        = MutationController(TProductAppendImagesMutation::CStagedUploadsName, AProdID);
    // With no controller nothing is queued, and no OnComlate event will follow.
    if (!controller)
        return;
    auto item = std::make_unique<TProductAppendImagesMutation>();
    item->SetID(AProdID);
    item->SetFiles(AFiles);
    // The handler captures this as a raw pointer but tests the weak token first: once the model is
    // destroyed FAlive's last owner is gone, the token expires and the handler returns without
    // touching this.
    item->SetOnFinish(
        [this, alive = std::weak_ptr<char>(FAlive)](TShopifyMutation&, TShopifyPayload& APayload) {
            if (!alive.expired())
                DoImagesAdded(APayload);
        });
    // Ownership of the item passes to the controller.
    controller->AddMutation(std::move(item));
}

void TModelProductImagesApiData::RemoveImage(const TShopifyID& AProdID,
                                             const QList<TShopifyID>& AImageIDs)
{
    // Without a product id or any image id nothing is queued, so OnImagesDeleted never fires for
    // this call.
    if (AProdID.IsEmpty() || AImageIDs.isEmpty())
        return;
    TJsonValue imageIds = TJsonValue::Array();
    for (const TShopifyID& id : AImageIDs)
        imageIds.Append(QString(id));
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("id"), QString(AProdID));
    variables.Add(QStringLiteral("imageIds"), std::move(imageIds));
    // The finish handler is guarded by FAlive in the same way as the one in AddImages.
    Queue(CDeleteMutationName, AProdID, GetDeleteDocument(), variables.ToJsonString(),
          [this, alive = std::weak_ptr<char>(FAlive)](TShopifyMutation& ASender,
                                                      TShopifyPayload& APayload) {
              if (!alive.expired())
                  DoImagesDeleted(ASender, APayload);
          });
}

QString TModelProductImagesApiData::GetDeleteDocument()
{
    auto document = TGraphQLObject::Mutation(CDeleteMutationName);
    // The value returned by this chain is not kept; the rendering is taken from document
    // afterwards.
    document.AddArgument(TGQLParam(QStringLiteral("id")), QStringLiteral("ID!"))
        .AddArgument(TGQLParam(QStringLiteral("imageIds")), QStringLiteral("[ID!]!"))
        .EnterField(CDeleteMutationName)
        .AddArgument(QStringLiteral("id"), TGQLParam(QStringLiteral("id")))
        .AddArgument(QStringLiteral("imageIds"), TGQLParam(QStringLiteral("imageIds")))
        .AddField(QStringLiteral("deletedImageIds"))
        .Add(PayloadSelection(QStringLiteral("product"), QStringLiteral("ProductData")))
        .ExitField()
        .EnterFragmentDefinition(QStringLiteral("ProductData"), QStringLiteral("Product"))
        .AddField({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("status"),
                   QStringLiteral("productType"), QStringLiteral("vendor")})
        .EnterField(QStringLiteral("images"))
        .AddArgument(QStringLiteral("first"), 20)
        .EnterField(QStringLiteral("edges"))
        .EnterField(QStringLiteral("node"))
        .AddField({QStringLiteral("id"), QStringLiteral("altText"), QStringLiteral("width"),
                   QStringLiteral("height"), QStringLiteral("originalSrc")})
        .EnterField(QStringLiteral("transformedSrc"))
        .AddArgument(QStringLiteral("maxWidth"), 300)
        .AddArgument(QStringLiteral("maxHeight"), 300)
        .ExitField()
        .ExitField()
        .ExitField()
        .ExitField()
        .AddField({QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                   QStringLiteral("publishedAt")})
        .ExitFragmentDefinition();
    return std::move(document).ToString();
}

void TModelProductImagesApiData::DoImagesAdded(TShopifyPayload& APayload)
{
    auto* payload = dynamic_cast<TShopifyProductAppendImagesPayload*>(&APayload);
    // A payload of another type is dropped, and so is any payload while no handler is set.
    if (payload && FOnComlate)
        FOnComlate(*payload);
}

void TModelProductImagesApiData::DoImagesDeleted(TShopifyMutation& ASender,
                                                 TShopifyPayload& APayload)
{
    const auto* payload = dynamic_cast<const TShopifyProductDeleteImagesPayload*>(&APayload);
    // As with additions, a payload of another type or a missing handler means no event.
    if (payload && FOnImagesDeleted)
        FOnImagesDeleted(ASender, payload->GetDeletedImageIds());
}

// --- TProductAppendImagesMutation ---------------------------------------------

TProductAppendImagesMutation::TProductAppendImagesMutation()
{
    // The item carries the name of its first step.
    SetMutationName(CStagedUploadsName);
}

QString TProductAppendImagesMutation::ImageMimeType(const QString& AFileName)
{
    static const QHash<QString, QString> types {
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpe"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
    };
    // Only the text after the last dot counts: photo.tar.png gives png and image/png, PHOTO.JPG
    // gives jpg and image/jpeg, and a name without a suffix gives an empty type.
    return types.value(QFileInfo(AFileName).suffix().toLower());
}

QString TProductAppendImagesMutation::GetStagedUploadsDocument()
{
    return TGraphQLObject::Mutation(CStagedUploadsName)
        .AddArgument(TGQLParam(QStringLiteral("input")), QStringLiteral("[StagedUploadInput!]!"))
        .EnterField(CStagedUploadsName)
        .AddArgument(QStringLiteral("input"), TGQLParam(QStringLiteral("input")))
        .EnterField(QStringLiteral("stagedTargets"))
        .AddField({QStringLiteral("resourceUrl"), QStringLiteral("url")})
        .EnterField(QStringLiteral("parameters"))
        .AddField({QStringLiteral("name"), QStringLiteral("value")})
        .ExitField()
        .ExitField()
        .Add(TModelApiMutation::AddUserErrors)
        .ExitField()
        .ToString();
}

QString TProductAppendImagesMutation::GetAppendImagesDocument()
{
    return TGraphQLObject::Mutation(CAppendImagesName)
        .AddArgument(TGQLParam(QStringLiteral("input")),
                     QStringLiteral("ProductAppendImagesInput!"))
        .EnterField(CAppendImagesName)
        .AddArgument(QStringLiteral("input"), TGQLParam(QStringLiteral("input")))
        .EnterField(QStringLiteral("newImages"))
        .AddField({QStringLiteral("id"), QStringLiteral("altText"), QStringLiteral("width"),
                   QStringLiteral("height"), QStringLiteral("originalSrc")})
        .ExitField()
        .Add(TModelApiMutation::AddUserErrors)
        .ExitField()
        .ToString();
}

void TProductAppendImagesMutation::DoExecute()
{
    const QList<TUploadFile> files = SelectFiles();
    // When no file is acceptable no request is made and the item just terminates.
    if (!files.isEmpty()) {
        const std::shared_ptr<IShopifyConnection>& connection = Connection();
        // Without a connection the exception leaves DoExecute before PostTerminate is reached.
        if (!connection)
            throw EInvalidOperation(
                QStringLiteral("No store connection to upload images to product %1").arg(ID()));

        // One StagedUploadInput per selected file, in file order; Upload later pairs the n-th
        // target with the n-th file.
        TJsonValue inputs = TJsonValue::Array();
        for (const TUploadFile& file : files) {
            TShopifyStagedUploadInput input;
            input.FFileName = file.Name;
            input.FHttpMethod = QStringLiteral("POST");
            input.FMimeType = file.MimeType;
            input.FResource = QStringLiteral("PRODUCT_IMAGE");
            inputs.Append(TQzJsonConverter::CreateJSON(&input));
        }
        TJsonValue variables = TJsonValue::Object();
        variables.Add(QStringLiteral("input"), std::move(inputs));

        TShopifyStagedUploadsCreatePayload staged;
        QString error;
        // A false result means no usable answer; user errors in an answer are reported, yet any
        // targets it still carries are used.
        if (connection->PostQuery(GetStagedUploadsDocument(), CStagedUploadsName, staged,
                                  variables.ToJsonString(), &error)) {
            if (staged.HasUserErrors())
                DoError(staged.GetUserErrorsText());
            // When nothing is staged or nothing is uploaded, AppendImages is not called and no
            // finish event is raised.
            if (!staged.IsEmpty()) {
                const QList<const TShopifyStagedTargets*> uploaded = Upload(staged, files);
                if (!uploaded.isEmpty())
                    AppendImages(*connection, uploaded);
            }
        } else {
            DoError(QStringLiteral("The store gave no upload targets, no image was uploaded")
                    + Detail(error));
        }
    }
    PostTerminate();
}

QList<TProductAppendImagesMutation::TUploadFile> TProductAppendImagesMutation::SelectFiles()
{
    QList<TUploadFile> files;
    QStringList refused;
    // std::as_const keeps the loop from detaching the shared list.
    for (const QString& path : std::as_const(FFiles)) {
        const QString name = QFileInfo(path).fileName();
        const QString mimeType = ImageMimeType(name);
        if (mimeType.isEmpty())
            refused.append(name);
        else
            files.append({path, name, mimeType});
    }
    // Refused names go into one message, for example "a.bmp, b.txt", while the accepted files go
    // on.
    if (!refused.isEmpty())
        DoError(QStringLiteral("Not uploaded, not a %1 image: %2")
                    .arg(ImageKinds, refused.join(QStringLiteral(", "))));
    return files;
}

QList<const TShopifyStagedTargets*>
TProductAppendImagesMutation::Upload(const TShopifyStagedUploadsCreatePayload& AStaged,
                                     const QList<TUploadFile>& AFiles)
{
    const TShopifyStagedUploadsCreatePayload::TStagedTargets& targets = AStaged.GetStagedTargets();
    QList<const TShopifyStagedTargets*> uploaded;
    QStringList failed;
    // One client for every target, with none of the store connection's
    // headers. A target's address comes in the store's answer: it is held
    // to the rule of the image downloads, and its answer and the whole
    // upload to the limits of the store's own answers.
    THTTPClient client;
    // The same timeout and answer size limit apply to every target's upload.
    client.SetTimeout(TShopifyConfig::RequestTimeoutMs());
    client.SetMaxResponseSize(TShopifyConfig::MaxAnswerSize(),
                              QStringLiteral("The upload target's answer"));
    RestrictToPublicAndStoreAddresses(client, Connection().get());
    for (qsizetype index = 0; index < AFiles.size(); ++index) {
        const TUploadFile& file = AFiles[index];
        // Targets are matched by position: with 3 files and 2 targets the third file is reported
        // as having no target, and extra targets are never read.
        const TShopifyStagedTargets* target
            = index < qsizetype(targets.size()) ? targets[std::size_t(index)].get() : nullptr;
        if (!target || target->FUrl.isEmpty()) {
            failed.append(file.Name + QStringLiteral(" (no upload target from the store)"));
            continue;
        }
        QFile source(file.Path);
        // A file that cannot be opened is named with QFile's error text and skipped; the other
        // files still upload.
        if (!source.open(QIODevice::ReadOnly)) {
            failed.append(file.Name + QStringLiteral(" (") + source.errorString() + u')');
            continue;
        }
        TMultipartFormData form;
        // The target's parameters precede the file field in the form; null parameters are skipped.
        for (const std::unique_ptr<TShopifyParameter>& parameter : target->Parameters()) {
            if (parameter)
                form.AddField(parameter->FName, parameter->FValue);
        }
        // The whole file is read into memory before the post.
        form.AddFile(QStringLiteral("file"), file.Name, file.MimeType, source.readAll());
        source.close();

        // Only the status decides success; the target's answer body goes into this local buffer.
        QBuffer answer;
        answer.open(QIODevice::WriteOnly);
        try {
            const std::shared_ptr<THTTPResponse> response = client.Post(
                target->FUrl, form.Body(), answer,
                {{QStringLiteral("Content-Type"), QString::fromUtf8(form.ContentType())}});
            // Only exactly 201 counts: a 200 or 204 is named as failed together with its status.
            if (response->GetStatusCode() == CUploadedStatus)
                uploaded.append(target);
            else
                failed.append(file.Name + QStringLiteral(" (") + StatusReason(*response) + u')');
        } catch (const ENetHTTPClientException& E) {
            // Stopped from outside: the item ends here.
            if (E.IsAborted())
                throw;
            // Any other network error names the file with the exception's message, and the loop
            // moves on to the next file.
            failed.append(file.Name + QStringLiteral(" (") + E.Message() + u')');
        }
    }
    // Every failure of this batch is reported in one message.
    if (!failed.isEmpty())
        DoError(QStringLiteral("Not uploaded: ") + failed.join(QStringLiteral(", ")));
    return uploaded;
}

void TProductAppendImagesMutation::AppendImages(IShopifyConnection& AConnection,
                                                const QList<const TShopifyStagedTargets*>& ATargets)
{
    TShopifyProductAppendImagesInput input;
    input.FID = ID();
    for (const TShopifyStagedTargets* target : ATargets) {
        // Targets without an image URL are skipped; if none remains, no append is sent and no
        // finish event follows.
        const QString key = target->ImageUrl();
        if (key.isEmpty())
            continue;
        auto image = std::make_unique<TShopifyImageInput>();
        image->FSrc = key;
        input.FImages.push_back(std::move(image));
    }
    if (input.FImages.empty())
        return;
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("input"), TQzJsonConverter::CreateJSON(&input));

    const QString refused = QStringLiteral("The uploaded images could not be added to the product");
    TShopifyProductAppendImagesPayload appended;
    QString error;
    // Each path through this block calls CallOnFinish exactly once, except an aborted request,
    // which is rethrown before any event.
    try {
        if (!AConnection.PostQuery(GetAppendImagesDocument(), CAppendImagesName, appended,
                                   variables.ToJsonString(), &error))
            DoError(refused + Detail(error));
        else if (appended.HasUserErrors())
            DoError(refused + Detail(appended.GetUserErrorsText()));
    } catch (const ENetHTTPClientException& E) {
        // Stopped from outside, the item raises no further event.
        if (E.IsAborted())
            throw;
        DoError(refused + Detail(E.Message()));
        // The handler still receives the payload as PostQuery left it before the exception
        // propagates, so OnComlate sees the failed append.
        CallOnFinish(appended);
        throw;
    } catch (...) {
        CallOnFinish(appended);
        throw;
    }
    // Also reached after a failed or refused append, which DoError has already reported.
    CallOnFinish(appended);
}
