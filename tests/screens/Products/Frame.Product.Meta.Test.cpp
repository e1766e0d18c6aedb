/*
 * Checks the product meta frame against the fake store: its grid rows are bound to the product's
 * SEO fields, and its tags row follows the "tags" field. Each test opens the products, selects a
 * product and only then makes the frame into FMeta, so the frame shows that product at once. The
 * helpers all read FMeta, so they must not run before it is set. A token added writes the field
 * straight away and starts an edit, and the last test traces that through cancel and save.
 */
#include "Frame.Product.Meta.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.VerticalGrid.h"

#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

class ProductMetaFrameTest : public ProductFramesTest
{
protected:
    // Looks the row up by its key and returns its inline editor, or nullptr when the grid has no
    // row with that key.
    QWidget* Editor(const QString& AKey) const
    {
        const TQzVerticalGridRow* row = FMeta->Grid()->GetRow(AKey);
        return row ? row->GetInlineEditor() : nullptr;
    }

    // Types a token into the tags row and takes it with Return.
    void AddToken(const QString& AText)
    {
        TQzEdit* input = FMeta->TagsEdit()->Edit();
        ASSERT_NE(input, nullptr);
        input->setFocus();
        QTest::keyClicks(input, AText);
        QTest::keyClick(input, Qt::Key_Return);
    }

    // Joins the tokens with commas, the form the "tags" field stores, so the result compares
    // directly with the field's string.
    QString Tags() const { return FMeta->TagsEdit()->Items().ToStringList().join(u','); }

    TFrameProductMeta* FMeta = nullptr;
};

} // namespace

TEST_F(ProductMetaFrameTest, TheRowsAreBoundToTheProductsSeoFields)
{
    OpenProducts();
    ASSERT_TRUE(SelectProduct(1001));
    FMeta = MakeFrame<TFrameProductMeta>();

    QStringList keys;
    QStringList captions;
    for (const TQzVerticalGridRow* row : FMeta->Grid()->Rows()) {
        keys.append(row->TagString());
        captions.append(row->Text());
    }
    EXPECT_EQ(keys, (QStringList {u"seo_title"_s, u"seo_description"_s, u"handle"_s, u"tags"_s}));
    EXPECT_EQ(captions,
              (QStringList {u"Page title"_s, u"Meta description"_s, u"URL & handle"_s, u"Tags"_s}));
    // The tags row is left out because it has no field link. Its tokens are compared with the
    // field through Tags() below.
    for (const QString& key : {u"seo_title"_s, u"seo_description"_s, u"handle"_s})
        EXPECT_EQ(TFieldEditLink::Of(Editor(key))->Field()->FieldName(), key);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Editor(u"seo_title"_s))->placeholderText(), u"Page title"_s);
    EXPECT_EQ(FMeta->TagsEdit()->TextPrompt(), u"Tags name"_s);
    EXPECT_EQ(FMeta->Grid()->GetRow(u"seo_description"_s)->height(),
              TFrameProductMeta::CDescriptionHeight);
    EXPECT_EQ(FMeta->Grid()->GetRow(u"tags"_s)->height(), TFrameProductMeta::CTagsHeight);
    // Product 1001 has SEO texts (every fourth product has).
    EXPECT_EQ(qobject_cast<QLineEdit*>(Editor(u"seo_title"_s))->text(),
              Field(u"seo_title"_s).AsString());
    EXPECT_FALSE(Field(u"seo_title"_s).AsString().isEmpty());
    EXPECT_EQ(Tags(), Field(u"tags"_s).AsString());
    // Binding and showing the product's values must leave the data set in Browse, not start an
    // edit.
    EXPECT_EQ(FViewModel->GetViewData().State(), TDataSetState::Browse);
    TestShots::Write(FHost, u"screens_product_meta"_s);

    // Without a bind source there is nothing to show.
    std::unique_ptr<TFrameBase> bare(
        TFrameDetail::Create(TFrameViewClass::Of<TFrameProductMeta>(), nullptr));
    // With a null bind source the frame builds no rows, so the count is 0.
    EXPECT_EQ(static_cast<TFrameProductMeta*>(bare.get())->Grid()->Count(), 0);
}

// The tags row follows the "tags" field: another product, and an edit
// discarded, show the stored tags without starting an edit; a token added
// writes the tags, so a token discarded is not saved with a later one.
TEST_F(ProductMetaFrameTest, TagsFollowTheRowSoDiscardedTagsStayGone)
{
    OpenProducts();
    ASSERT_TRUE(SelectProduct(1003));
    FMeta = MakeFrame<TFrameProductMeta>();
    const QString original = Field(u"tags"_s).AsString();
    // The tags must not be empty: the expected value below appends ",discarded", which would start
    // with a comma if the stored tags were empty.
    ASSERT_FALSE(original.isEmpty());
    EXPECT_EQ(Tags(), original);

    // Moving to 1004 and back checks that the token edit reloads from the field each time, without
    // starting an edit.
    ASSERT_TRUE(SelectProduct(1004));
    EXPECT_EQ(Tags(), Field(u"tags"_s).AsString());
    ASSERT_TRUE(SelectProduct(1003));
    EXPECT_EQ(Tags(), original);
    EXPECT_EQ(FViewModel->GetViewData().State(), TDataSetState::Browse);

    AddToken(u"discarded"_s);
    EXPECT_EQ(FViewModel->GetViewData().State(), TDataSetState::Edit);
    // The token is written at once. For stored tags "a,b" the field becomes "a,b,discarded", and
    // the data set is in Edit.
    EXPECT_EQ(Field(u"tags"_s).AsString(), original + u",discarded"_s);

    // Cancel restores the stored tags, and the token edit must follow the field back.
    FViewModel->Cancel();
    EXPECT_EQ(Tags(), original);
    EXPECT_EQ(FViewModel->GetViewData().State(), TDataSetState::Browse);

    AddToken(u"kept"_s);
    FViewModel->Save();
    ASSERT_TRUE(WaitForRequests(u"productUpdate"_s));
    const QList<QJsonObject> updates = Requests(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    // The saved array is the stored tags plus "kept" only. If "discarded" were in it, the
    // cancelled token would have reached the store.
    QStringList expected = original.split(u',');
    expected.append(u"kept"_s);
    EXPECT_EQ(Variables(updates[0]),
              QJsonDocument(
                  QJsonObject {{u"input"_s,
                                QJsonObject {{u"id"_s, FakeCatalogue::productId(1003)},
                                             {u"tags"_s, QJsonArray::fromStringList(expected)}}}})
                  .toJson(QJsonDocument::Compact));
}
