#pragma once

// The token edit: a tag editor. A one-line input at the top (the style part
// "Edit", a TQzEdit) takes new tokens when the user presses Return or leaves
// the edit (TUserEditWatch: the focus going to another editor or the grid,
// the window closing), one for each part of the text between commas (as the
// store parts tags), so that no text typed for one record waits in the input
// for the next one; below it
// a scroll area shows the tokens as small rounded labels, each with a remove
// button, laid out left to right in rows that wrap. Items (TTokenStrings)
// reads and writes the tokens as plain strings.
//
// - TCustomTokenEdit / TTokenEdit: the edit. ItemHeight, HorizontalGap (the
//   space between two rows), VerticalGap (the space between two tokens of a
//   row) and MinTokenLength only store their value; it takes effect at the
//   next layout (RealignContent). The tokens are laid out only by
//   DoCalcContentBounds: the content is as wide as the view and as high as
//   the rows, so the edit scrolls vertically only. OnChange (and the signal
//   changed) reports a token added or removed, never while the edit is
//   updating, and EndUpdate reports nothing afterwards. The USER property
//   ItemsText is Items' text, for field links.
// - TTokenEditItem: one token. Its Text is the token string; it takes no
//   clicks itself, its remove button does. Its width follows its text
//   (CalcTokenWidth) after every change of text, style or layout, never
//   wider than the content.
// - TTokenEditContent: the scroll area's content, the parent of the tokens,
//   which keeps them in order.
// - TTokenStrings: the string-list view of an edit's tokens; it keeps no
//   strings of its own.
//
// Style lookups: "tokeneditstyle" (both edit classes) builds "background"
// (a shape under everything) and "Edit"; the sheet's padding of the edit
// insets the content, and the input lies above it, 28 high and 5 away.
// "tokenedititemstyle" builds "background", "lButtons" holding "btnRemove",
// and "text". The sheet gives the look.
//
// Ownership: the content owns the tokens (Qt parent); a token taken out of
// its edit has no parent and belongs to whoever took it out (the remove
// button's token is deleted later, never inside its own click). The edit
// owns its Items. Main thread only.

#include "Qz.FMX.Style.Shapes.h"
#include "Qz.FMX.Styles.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class TCustomTokenEdit;
class TQzEdit;

class TTokenEditItem : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    static constexpr int CDefaultWidth = 70;
    static constexpr int CDefaultHeight = 28;

    explicit TTokenEditItem(QWidget* AParent = nullptr);
    ~TTokenEditItem() override;

    // The token string, shown as it is ("&" included), on one line; a token
    // clipped to its edit's width shows as much as fits followed by "…".
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    // The object attached to the token; not owned.
    QObject* Data() const { return FData; }
    void SetData(QObject* AValue) { FData = AValue; }

    // The nearest token edit above the token, or null.
    TCustomTokenEdit* TokenEdit() const;
    // The style's parts, null while the token is unstyled.
    TStyleShape* Background() const { return FBackground; }
    QWidget* Buttons() const { return FButtons; }

    // The token's preferred width: its text as wide as it is, at most the
    // width of its edit's content (70 outside an edit), plus the background's
    // margins and padding and the buttons' area with its margins. The current
    // width while the token is unstyled.
    virtual float CalcTokenWidth() const;
    // Width := CalcTokenWidth.
    void UpdateTokenWidth();

signals:
    void applyStyleLookup();

protected:
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void ApplyStyle() override;
    void FreeStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void PlaceParts();
    // The text object shows the text, elided to its width.
    void UpdateTextObject();

    QString FText;
    QPointer<QObject> FData;
    QPointer<TStyleShape> FBackground;
    QPointer<QWidget> FButtons;
    QPointer<QLabel> FTextObject;
    QSize FSizeBeforeStyle;
};

class TTokenEditContent : public QWidget
{
    Q_OBJECT

public:
    explicit TTokenEditContent(TCustomTokenEdit& ATokenEdit);

    TCustomTokenEdit& TokenEdit() const { return FTokenEdit; }

    // The tokens in their order.
    const QList<TTokenEditItem*>& Tokens() const { return FTokens; }
    int Count() const { return int(FTokens.size()); }
    // Null for an index without token.
    TTokenEditItem* Token(int AIndex) const;
    int IndexOf(const TTokenEditItem* AToken) const;

    // Makes AToken a child at AIndex (clamped to 0..Count); a token that was
    // not explicitly hidden is shown.
    void InsertToken(int AIndex, TTokenEditItem* AToken);
    // Takes AToken out: no longer a child, without parent.
    void TakeToken(TTokenEditItem* AToken);
    // Swaps two tokens; both indexes must hold one.
    void Exchange(int AIndex1, int AIndex2);

protected:
    // A token deleted or reparented by other means leaves the list too.
    bool event(QEvent* AEvent) override;

private:
    TCustomTokenEdit& FTokenEdit;
    QList<TTokenEditItem*> FTokens;
};

// The tokens of an edit as a list of strings and objects. An index without
// token raises EListError in Get, Put, GetObject, PutObject and Exchange;
// Delete ignores it.
class TTokenStrings
{
public:
    explicit TTokenStrings(TCustomTokenEdit& AEdit);

    int Count() const;
    QString Get(int AIndex) const;
    // No duplicate check.
    void Put(int AIndex, const QString& AValue);
    QObject* GetObject(int AIndex) const;
    void PutObject(int AIndex, QObject* AObject);

    // AddToken: the new token's index, or -1 when the text is present
    // already (letter case of A to Z ignored).
    int Add(const QString& AValue);
    // A new token at AIndex (0..Count): no duplicate check, no change event.
    void Insert(int AIndex, const QString& AValue);
    // Takes token AIndex out (a change event) and deletes it.
    void Delete(int AIndex);
    // The edit's Clear (no change event); nothing while it is being destroyed.
    void Clear();
    void Exchange(int AIndex1, int AIndex2);
    // The first token equal to AValue, A to Z equal to a to z; -1 when none.
    int IndexOf(const QString& AValue) const;

    // Each token followed by "\n".
    QString Text() const;
    // Clear, then each line (ended by CR, LF or CR LF) added, in one update.
    void SetText(const QString& AValue);
    // Clear, then each string added, in one update.
    void Assign(const QStringList& AValues);
    QStringList ToStringList() const;

    void BeginUpdate();
    void EndUpdate();

private:
    TTokenEditItem& TokenAt(int AIndex) const;

    TCustomTokenEdit& FEdit;
};

class TCustomTokenEdit : public QScrollArea, public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString ItemsText READ ItemsText WRITE SetItemsText NOTIFY changed USER true)

public:
    using TNotifyEvent = std::function<void(QObject* ASender)>;

    static constexpr int CDefaultWidth = 200;
    static constexpr int CDefaultHeight = 120;
    static constexpr int CDefaultItemHeight = 28;
    static constexpr int CMinItemHeight = 20;
    static constexpr int CDefaultGap = 4;
    static constexpr int CDefaultMinTokenLength = 3;
    // The input's height and the space below it, at the top of the area
    // the sheet's padding leaves free.
    static constexpr int CEditHeight = 28;
    static constexpr int CEditSpacing = 5;

    explicit TCustomTokenEdit(QWidget* AParent = nullptr);
    ~TCustomTokenEdit() override;

    // Registers the builders of the edit's and the token's styles (once).
    static void RegisterStyles();

    TTokenStrings& Items() { return *FItems; }
    const TTokenStrings& Items() const { return *FItems; }
    // Copies AValues into the tokens.
    void SetItems(const QStringList& AValues) { FItems->Assign(AValues); }
    QString ItemsText() const { return FItems->Text(); }
    void SetItemsText(const QString& AValue) { FItems->SetText(AValue); }

    int ItemHeight() const { return FItemHeight; }
    // Below 20 stores 20.
    void SetItemHeight(int AValue);
    int HorizontalGap() const { return FHorizontalGap; }
    void SetHorizontalGap(int AValue) { FHorizontalGap = AValue; }
    int VerticalGap() const { return FVerticalGap; }
    void SetVerticalGap(int AValue) { FVerticalGap = AValue; }
    int MinTokenLength() const { return FMinTokenLength; }
    // 2 or less stores 3.
    void SetMinTokenLength(int AValue);
    // The input's placeholder; kept while the edit is unstyled and handed to
    // every new input.
    QString TextPrompt() const;
    void SetTextPrompt(const QString& AValue);

    // The input, null while the edit is unstyled.
    TQzEdit* Edit() const { return FEdit; }
    TTokenEditContent* Content() const { return FContent; }

    // A new token of ATitle, or null (nothing added) when Items holds the
    // text already. The length is not checked.
    TTokenEditItem* AddToken(const QString& ATitle);
    // The text typed into the input becomes tokens, as on Return.
    void TakeInput();
    // Deletes every token, reporting no change.
    void Clear();
    TTokenEditItem* ItemByIndex(int AIndex) const;
    int GetItemsCount() const;

    // A token goes into the content (at the end, or at AIndex), anything else
    // becomes a child of the edit. Adding and removing report a change,
    // inserting does not.
    void AddObject(QWidget* AObject);
    void InsertObject(int AIndex, QWidget* AObject);
    // A token of this edit is taken out of the content (no parent then); a
    // child of the edit loses its parent.
    void RemoveObject(QWidget* AObject);

    // The tokens are laid out once, at the last EndUpdate; no change is
    // reported meanwhile, nor afterwards.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Lays the tokens out (their widths, then DoCalcContentBounds) and sizes
    // the content; while updating it waits for EndUpdate.
    void RealignContent();

    // A remove button's click: the token above ASender is taken out (a
    // change is reported) and deleted later.
    void DoRemoveItem(QObject* ASender);

    // Raised by DoChange.
    TNotifyEvent OnChange;

    // Both edit classes share the look "tokeneditstyle".
    QString GetDefaultStyleLookupName() const override;

signals:
    void applyStyleLookup();
    // Raised with OnChange.
    void changed();

protected:
    // Places the visible tokens in rows and gives the content's rectangle in
    // the view; the edit's own rectangle while updating.
    virtual QRect DoCalcContentBounds();
    // OnChange and changed, unless the edit is updating.
    virtual void DoChange();
    // Each part of the text between commas, trimmed, becomes a token when it
    // is long enough and new, with one change reported for them all; the
    // input is emptied in any case.
    void AddTypedText(const QString& AText);

    bool event(QEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    void ApplyStyle() override;
    void FreeStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void PlaceEdit();

    std::unique_ptr<TTokenStrings> FItems;
    TTokenEditContent* FContent;
    QPointer<TQzEdit> FEdit;
    int FItemHeight = CDefaultItemHeight;
    int FHorizontalGap = CDefaultGap;
    int FVerticalGap = CDefaultGap;
    int FMinTokenLength = CDefaultMinTokenLength;
    QString FTextPrompt;
    // What the user typed, carried into the input of a new style.
    QString FTypedText;
    int FUpdateCount = 0;
    bool FLayingOut = false;
    bool FLayoutPending = false;
};

class TTokenEdit : public TCustomTokenEdit
{
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int HorizontalGap READ HorizontalGap WRITE SetHorizontalGap)
    Q_PROPERTY(int VerticalGap READ VerticalGap WRITE SetVerticalGap)
    Q_PROPERTY(int MinTokenLength READ MinTokenLength WRITE SetMinTokenLength)
    Q_PROPERTY(QString TextPrompt READ TextPrompt WRITE SetTextPrompt)

public:
    explicit TTokenEdit(QWidget* AParent = nullptr);
};
