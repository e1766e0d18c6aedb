#pragma once

// The two edits of the store-connection page that the kit's TQzEdit lacks:
//
// - TEditWithSuffix shows a fixed text after the typed one, inside its frame
//   (the store domain after the store name: "my-shop" ".myshopify.com"). The
//   suffix is the part "suffix", a label that the sheet styles under the
//   edit's lookup ("edit.with.suffix"); it takes no mouse input and is never
//   part of the text. The typed text ends where the suffix begins.
// - TPasswordEdit hides its text behind bullets until its button "btnReveal"
//   (an eye icon, "path_view", at the right edge inside the frame) is
//   pressed, and hides it again on the next press. The button never takes
//   the focus; revealing changes neither the text nor its selection.
//
// Both are kit edits (style lookup, OnValidate, the "background" and "border"
// parts). Main thread only; the parts are the edits' children.

#include "Qz.FMX.Edit.h"

#include <QtCore/QString>

class QLabel;
class QToolButton;
class TStylePath;

class TEditWithSuffix : public TQzEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Suffix READ Suffix WRITE SetSuffix)

public:
    explicit TEditWithSuffix(QWidget* AParent = nullptr);
    ~TEditWithSuffix() override;

    QString Suffix() const;
    void SetSuffix(const QString& AValue);

protected:
    bool event(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // The suffix at the right edge, the text's room ending before it.
    void PlaceSuffix();

    QLabel* FSuffix;
};

class TPasswordEdit : public TQzEdit
{
    Q_OBJECT
    // True while the text shows; the sheet can select the button's look by it.
    Q_PROPERTY(bool Revealed READ IsRevealed WRITE SetRevealed NOTIFY revealedChanged)

public:
    explicit TPasswordEdit(QWidget* AParent = nullptr);
    ~TPasswordEdit() override;

    bool IsRevealed() const { return echoMode() == QLineEdit::Normal; }
    void SetRevealed(bool AValue);

signals:
    void revealedChanged(bool ARevealed);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // The button at the right edge, the text's room ending before it.
    void PlaceButton();

    QToolButton* btnReveal;
    TStylePath* FIcon;
};
