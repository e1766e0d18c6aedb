#pragma once

// TStyledAutocompleteEdit: a line edit that lists, in a drop-down under it,
// the candidate values that start with the typed text, and completes the text
// with the one the user chooses.
//
// Candidates and the selection event come through the data channel (SetData):
// "lookup_list" with a QStringList replaces the candidates, "on_select_item"
// with a TNotifyEvent replaces the event; values of another type are ignored.
//
// After every change of the text by the user (typing, deleting, cutting,
// pasting) the candidates that start with it, compared in lower case under the
// user's locale, are listed in their own order and spelling; the first is
// selected unless the text is empty (then every candidate is listed and none
// selected). With no match the list closes. The list shows at most
// DropDownCount items (8) of 28 pixels without scrolling, is exactly as high
// as the items it shows and its frame, and is as wide as the edit; the
// pop-up around it is 4 pixels higher, 2 above the list and 2 below.
//
// Keys (after the edit's own handling): Ctrl+Space opens the list for the
// current text; Backspace that empties the text, and Escape, close it (the
// selection cleared first). While the list is open: Enter chooses the
// selected item, Up and Down move the selection (from none: to the last or the
// first item). Keys typed while the list is open reach the edit, which keeps
// the caret. Choosing an item (Enter, or a double click on it) sets the text
// to it with the caret at the end, calls the selection event once with the
// edit as sender, and closes the list.
//
// The edit owns its pop-up and list. Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QLineEdit>

#include <functional>

class QListWidget;
class TQzPopup;

class TStyledAutocompleteEdit : public QLineEdit
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* ASender)>;

    static constexpr int CItemHeight = 28;
    // The pop-up's height beyond its list, half above and half below it.
    static constexpr int CPopupPadding = 4;

    explicit TStyledAutocompleteEdit(QWidget* AParent = nullptr);
    ~TStyledAutocompleteEdit() override;

    // The data channel: "lookup_list" (QStringList), "on_select_item"
    // (TNotifyEvent).
    void SetData(const QString& AKey, const QVariant& AValue);

    QStringList LookupValues() const { return FLookupValues; }
    int DropDownCount() const { return FDropDownCount; }
    TQzPopup* Popup() const { return FPopup; }
    QListWidget* ListBox() const { return FListBox; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // Lists the candidates that start with the text and opens the list.
    void TrackChange();
    void ChooseSelected();
    void CloseList();
    void SelectRow(int ARow);
    int PopupHeight() const;

    QStringList FLookupValues;
    TQzPopup* FPopup;
    QListWidget* FListBox;
    int FDropDownCount = 8;
    TNotifyEvent FOnSelectItem;
};
