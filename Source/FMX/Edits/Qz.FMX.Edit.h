#pragma once

// The kit's one-line edit (TQzEdit) and multi-line memo (TQzMemo): kit
// controls (style lookup, applyStyleLookup) whose "background" and "border"
// parts go into their own widget sheet (TEditorParts), so that the helpers
// can blend them into a property-grid row.
//
// TQzEdit adds to QLineEdit:
// - One line: a pasted text (the paste key, the context menu's Paste) comes
//   in as one line (TUserInput::OneLine), so that the text holds what the
//   edit shows.
// - FilterChar: when not empty, typing or pasting adds no character outside
//   it, and a tooltip at the cursor names the characters it takes, so that a
//   refused key is seen; characters already in the text (put there by code)
//   may stay. Code sets any text.
// - OnValidate: called when the edit commits (Return or Enter, or the focus
//   leaving the edit in a way that ends the user's edit, TUserInput::
//   EndsEdit: not for another window or a popup), unless it is read-only,
//   with the text; the handler may change it. A changed text is shown and
//   announced as a user change (textEdited), so that a field link stores
//   it. A handler that raises is reported through the exception hook and
//   the text stays.
// - TextAlign: the horizontal alignment of the text; textSettingsChanged is
//   emitted whenever it, the font or the style changes, so that an owner can
//   hold its own alignment against a style.
// Default style lookup "editstyle".
//
// TQzMemo is a plain-text edit whose words wrap at its width while WordWrap
// is on (off by default). Default style lookup "memostyle".
//
// Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <functional>

class TQzEdit : public TStyledWidget<QLineEdit>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString FilterChar READ FilterChar WRITE SetFilterChar)
    Q_PROPERTY(TTextAlign TextAlign READ TextAlign WRITE SetTextAlign)

public:
    enum class TTextAlign
    {
        Center,
        Leading,
        Trailing
    };
    Q_ENUM(TTextAlign)

    // ASender is the edit; AText the text to commit, which the handler may
    // change.
    using TValidateEvent = std::function<void(QObject* ASender, QString& AText)>;

    explicit TQzEdit(QWidget* AParent = nullptr);
    ~TQzEdit() override;

    QString FilterChar() const { return FFilterChar; }
    void SetFilterChar(const QString& AValue);

    TTextAlign TextAlign() const;
    void SetTextAlign(TTextAlign AValue);

    TValidateEvent OnValidate;

    // Runs OnValidate on the text now, as committing the edit does.
    void Validate();

    // The default lookup without the leading "qz": "editstyle".
    QString GetDefaultStyleLookupName() const override;

signals:
    void applyStyleLookup();
    void textSettingsChanged();

protected:
    bool event(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void DoApplyStyleLookup() override;

private:
    // A typed character outside FilterChar was refused.
    void ShowRefusal();

    QString FFilterChar;
};

class TQzMemo : public TStyledWidget<QPlainTextEdit>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    explicit TQzMemo(QWidget* AParent = nullptr);
    ~TQzMemo() override;

    bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    void SetWordWrap(bool AValue);

    // The default lookup without the leading "qz": "memostyle".
    QString GetDefaultStyleLookupName() const override;

signals:
    void applyStyleLookup();

protected:
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
};
