#pragma once

// TFrameProductMeta, the "SEO & Tags" tab of the products screen: a keyed
// property grid over the current product row of the screen's bind source,
// with "Page title" (an edit prompting "Page title"), "Meta description" (a
// word-wrapping memo, 80 high) and "URL & handle" bound to the fields
// seo_title, seo_description and handle, and "Tags", a token edit (prompt
// "Tags name", 98 high) over the field "tags", the tags joined with ",".
//
// The tags row follows the "tags" field whenever it may have changed (another
// row, an edit cancelled, the rows read again), without starting an edit,
// so that tags the user discarded do not come back with the next edit. Adding
// or removing a token writes the joined tags into the field, and so puts the
// row into edit mode, only when they differ from the field's value.
//
// Made by TFrameDetail::Create with the screen's bind source; without one the
// grid stays empty. Main thread only; the Qt parent owns the frame.

#include "Frame.Detail.h"
#include "Qz.Data.DataSet.h"

class TBindingsList;
class TCustomTokenEdit;
class TQzKeyVerticalGrid;

class TFrameProductMeta : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr int CNamesColumnWidth = 150;
    static constexpr int CRowMinHeight = 38;
    static constexpr int CDescriptionHeight = 80;
    static constexpr int CTagsHeight = 98;

    explicit TFrameProductMeta(QWidget* AOwner = nullptr);
    ~TFrameProductMeta() override;

    // "SEO & Tags", "seo".
    QString GetTitle() const override;
    QString GetImageName() const override;

    TQzKeyVerticalGrid* Grid() const { return vgData; }
    // The tags row's token edit; null without a bind source.
    TCustomTokenEdit* TagsEdit() const;

protected:
    // The rows, the bindings of seo_title, seo_description and handle, and
    // the tags row following the "tags" field.
    void BindSource(TBindSourceDB& ABindSource) override;
    // The tags row shows the current row's "tags".
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    void InitRows();
    // The tags row := the current row's "tags"; no tags without a row.
    void ShowTags();
    // A token was added or removed: the joined tags go into "tags" when
    // they differ from it.
    void TagsChange(QObject* ASender);
    // The "tags" field of the current row; null without an open data set
    // holding rows.
    TField* TagsField() const;

    TQzKeyVerticalGrid* vgData = nullptr;
    TBindingsList* BindingsList = nullptr;
    // Follows the "tags" field of the bind source's current row.
    TFieldDataLink FTagsLink;
};
