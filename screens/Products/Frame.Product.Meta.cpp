/*
 * Binds three rows of a keyed property grid to the bind source through a bindings list, and keeps
 * the tags row in step with the "tags" field by hand through a field data link. The constructor
 * builds the grid and hooks the link's data-change callback to ShowTags. BindSource must create
 * the rows before it binds them, and it gives the link its data source last. The token edit's
 * OnChange leads to TagsChange, which writes into the field only when the joined tags differ from
 * it.
 */
#include "Frame.Product.Meta.h"

#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.TokenProperties.h"
#include "Qz.Logs.h"
#include "Shopify.StoreScreen.Helpers.h"

#include <QtWidgets/QLayout>

using namespace Qt::StringLiterals;

namespace {

const QString CMetaKeySeoTitle = u"seo_title"_s;
const QString CMetaKeySeoDescription = u"seo_description"_s;
const QString CMetaKeyHandle = u"handle"_s;
const QString CMetaKeyTags = u"tags"_s;

} // namespace

TFrameProductMeta::TFrameProductMeta(QWidget* AOwner)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
{
    // lClient must already have a layout, since the grid is added to it unchecked.
    vgData = new TQzKeyVerticalGrid(lClient);
    vgData->setObjectName(u"vgData"_s);
    vgData->SetNamesColumnWidth(CNamesColumnWidth);
    vgData->SetShowDetails(true);
    vgData->SetRowMinHeight(CRowMinHeight);
    vgData->SetRowAutoHeight(true);
    lClient->layout()->addWidget(vgData);
    // Only the field name is set here; until BindSource gives the link a data source, TagsField
    // returns null and ShowTags clears the row.
    FTagsLink.SetFieldName(CMetaKeyTags);
    FTagsLink.OnDataChange = [this](TFieldDataLink&) {
        ShowTags();
    };
}

TFrameProductMeta::~TFrameProductMeta()
{
    // The token edit goes with the frame's children, after this frame's own
    // members: it reports nothing more.
    if (TCustomTokenEdit* tags = TagsEdit())
        tags->OnChange = nullptr;
    // Clearing the callback stops a data change during teardown from reaching ShowTags on a frame
    // being destroyed.
    FTagsLink.OnDataChange = nullptr;
}

QString TFrameProductMeta::GetTitle() const
{
    return tr("SEO & Tags");
}

QString TFrameProductMeta::GetImageName() const
{
    return u"seo"_s;
}

TCustomTokenEdit* TFrameProductMeta::TagsEdit() const
{
    // GetRow yields null until InitRows has run, so TagsEdit stays null before BindSource.
    const TQzVerticalGridRow* row = vgData->GetRow(CMetaKeyTags);
    return row ? qobject_cast<TCustomTokenEdit*>(row->GetInlineEditor()) : nullptr;
}

void TFrameProductMeta::BindSource(TBindSourceDB& ABindSource)
{
    // Must come first: the loop dereferences GetRow(key) unchecked.
    InitRows();
    for (const QString& key : {CMetaKeySeoTitle, CMetaKeySeoDescription, CMetaKeyHandle})
        TBindingsListHelper::HCreateControlBind(
            BindingsList, key, vgData->GetRow(key)->GetInlineEditor(), &ABindSource);
    FTagsLink.SetDataSource(ABindSource.DataSource());
}

void TFrameProductMeta::InitRows()
{
    const TPropertyRowDescription rows[] = {
        {.Key = CMetaKeySeoTitle, .Caption = QT_TR_NOOP("Page title")},
        {.Key = CMetaKeySeoDescription,
         .Caption = QT_TR_NOOP("Meta description"),
         .Editor = RowPropertiesClass<TVerticalGridRowMemoProperties>(),
         .Height = CDescriptionHeight},
        {.Key = CMetaKeyHandle, .Caption = QT_TR_NOOP("URL & handle")},
        {.Key = CMetaKeyTags,
         .Caption = QT_TR_NOOP("Tags"),
         .Editor = RowPropertiesClass<TVerticalGridRowTokenProperties>(),
         .Height = CTagsHeight},
    };
    // The captions are only marked by QT_TR_NOOP; the class name is passed along as the context
    // under which such marked strings are translated.
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
    // If the editor is not a QLineEdit, the cast yields null and no placeholder is set.
    if (auto* title = qobject_cast<QLineEdit*>(vgData->GetRow(CMetaKeySeoTitle)->GetInlineEditor()))
        title->setPlaceholderText(tr("Page title"));
    if (TCustomTokenEdit* tags = TagsEdit()) {
        tags->SetTextPrompt(tr("Tags name"));
        tags->OnChange = [this](QObject* ASender) {
            TagsChange(ASender);
        };
    }
}

void TFrameProductMeta::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameDetail::DoUpdateView(AArgs);
    ShowTags();
}

TField* TFrameProductMeta::TagsField() const
{
    TDataSet* dataSet = FTagsLink.DataSet();
    // A missing, closed or empty data set has no current row to read.
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return nullptr;
    return FTagsLink.Field();
}

void TFrameProductMeta::ShowTags()
{
    // No row: no tags, as the other editors show nothing then.
    const TField* field = TagsField();
    const QString tags = field ? field->AsString() : QString();
    // An equal value is not written again. If the set fires the token edit's OnChange, TagsChange
    // then finds the field and row equal and writes nothing.
    if (vgData->GetRowValue(CMetaKeyTags).toString() != tags)
        vgData->SetRowValue(CMetaKeyTags, tags);
}

void TFrameProductMeta::TagsChange(QObject* ASender)
{
    // Changes reported by any other editor are ignored.
    if (ASender != TagsEdit())
        return;
    const TField* field = TagsField();
    const QString tags = vgData->GetRowValue(CMetaKeyTags).toString();
    // Without a row, or with equal tags, nothing is written, so the row does not enter edit mode.
    if (!field || field->AsString() == tags)
        return;
    // A row that refuses the edit keeps its tags, and the row shows them.
    try {
        FTagsLink.Modify(tags);
    } catch (const EAbort&) {
        ShowTags();
    } catch (const std::exception& E) {
        Log::Exception(E, u"TFrameProductMeta.TagsChange"_s);
        ShowTags();
    }
}
