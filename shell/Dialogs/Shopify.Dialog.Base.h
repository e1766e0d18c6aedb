#pragma once

// TAppDialogBase, what the application's two dialogs (the input dialog,
// Shopify.Dialogs.h, and the message dialog, Shopify.Dialog.Message.h) share:
// a modal form over the dimmed main window (TFormOverlay) holding, in the
// middle, pnlContent (500 wide, 24 px inside, style "container.shadow", with
// the application's drop shadow), and in it, from top to bottom:
// - lCaption (32 high, 32 above the rest): the caption txtCaption (20 px,
//   bold) and btnClose (32 wide, style "button.close", the vector cross of
//   the icon table's "path_close"), which closes the dialog with the close
//   result of the dialog; hidden with an empty caption;
// - lClient, the dialog's own controls, 32 above the footer;
// - lFooter (32 high), the dialog's buttons.
// A dialog gives the height of its lClient; the panel's height follows from
// it and the parts around it (SetContentHeight).
//
// Main thread only.

#include "Form.Overlay.h"

#include <QtCore/QString>

class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class TQzStyledControl;

class TAppDialogBase : public TFormOverlay
{
    Q_OBJECT

public:
    static constexpr int CContentWidth = 500;
    static constexpr int CContentPadding = 24;
    static constexpr int CCaptionHeight = 32;
    static constexpr int CCaptionMarginBottom = 32;
    static constexpr int CCaptionFontSize = 20;
    static constexpr int CCloseWidth = 32;
    static constexpr int CCloseIconSize = 12;
    static constexpr int CClientMarginBottom = 32;
    static constexpr int CFooterHeight = 32;

    explicit TAppDialogBase(QWidget* AOwner = nullptr);

    // The caption; lCaption is shown exactly while it is not empty.
    QString Caption() const;
    void SetCaption(const QString& AValue);

protected:
    void InitStyleLookups() override;
    // pnlContent in the middle of the form.
    void PlaceContent() override;

    // The modal result btnClose closes the dialog with.
    void SetCloseResult(TModalResult AValue) { FCloseResult = AValue; }
    // The panel's height: AClientHeight for lClient, and the parts around it.
    void SetContentHeight(int AClientHeight);

    TQzStyledControl* pnlContent = nullptr;
    QWidget* lCaption = nullptr;
    QLabel* txtCaption = nullptr;
    QPushButton* btnClose = nullptr;
    QWidget* lClient = nullptr;
    QWidget* lFooter = nullptr;

private:
    // The 32 below lCaption, gone with it.
    QSpacerItem* FCaptionGap = nullptr;
    TModalResult FCloseResult = mrCancel;
};
