#pragma once

// TQzStyleBook: a style book whose style is a Qt style sheet kept as lines of
// text ("Resource.Strings", the ResourceStrings property). Setting the lines
// loads the style; reading them gives the current style back as lines; the
// property is stored only while the book holds a style. With UseStyleManager
// the style is the application's sheet and so styles every window; turning it
// off, or destroying the book, takes the style off the application when it is
// still the book's. Main thread only.

#include <QtCore/QIODevice>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TQzStyleBook : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList ResourceStrings READ ResourceStrings WRITE SetResourceStrings)
    Q_PROPERTY(bool UseStyleManager READ UseStyleManager WRITE SetUseStyleManager)

public:
    explicit TQzStyleBook(QObject* AOwner = nullptr);
    ~TQzStyleBook() override;

    // Each line of the style, as the style's text holds them.
    QStringList ResourceStrings() const;
    void SetResourceStrings(const QStringList& ALines);
    // Whether the lines are written where the book is stored: only while it
    // holds a style.
    bool IsResourceStringsStored() const { return !IsEmpty(); }

    bool UseStyleManager() const { return FUseStyleManager; }
    void SetUseStyleManager(bool AValue);

    // The style as one text, each line followed by a line break.
    QString Style() const { return FStyle; }
    bool IsEmpty() const { return FStyle.isEmpty(); }
    void Clear();

    // Loads the style from the text of AStream (UTF-8) from its position on.
    void LoadFromStream(QIODevice& AStream);
    // Writes the style as UTF-8 text.
    void SaveToStream(QIODevice& AStream) const;

signals:
    // The style has changed.
    void StyleChanged();

private:
    void SetStyle(const QString& AStyle);
    bool IsApplicationStyle() const;
    void ApplyToApplication();
    void TakeFromApplication();

    QString FStyle;
    bool FUseStyleManager = false;
};
