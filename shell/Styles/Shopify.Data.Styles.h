#pragma once

// The styles module: the application's style book and the image list of the
// screens' tab and tool-button icons.
//
// TdmStyles holds the style book that carries the application's whole style
// sheet (":/styles/app.qss") and lends it to the application, so that it
// styles every window, and the image list of 17 named pictures that the
// store screens take their tab icons from (IDataStyles). The composition
// root creates it first among the forms, registers it as the platform
// service IDataStyles once the forms exist and frees it at shutdown after the
// main window; frames reach it through the core (ICore::GetDataStyles).
//
// registerDataStyles(), called by registerShellClasses before TCore::Run,
// makes the process-wide settings that must hold before any form exists: the
// default font ("Segoe UI", 13 pixels, with the kit's fallback families) and
// the styled grid's minimum row height (36); and it registers TdmStyles with
// the composition root.
//
// Main thread only. TdmStyles owns its style book and image list.

#include "Qz.FMX.StyleBook.h"
#include "Qz.System.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>

// A list of named pictures, reached by index or by name.
class TImageList
{
public:
    int Count() const { return int(FItems.size()); }
    // The picture at AIndex; a null icon outside 0 ... Count() - 1.
    QIcon Icon(int AIndex) const;
    // The name at AIndex; empty outside 0 ... Count() - 1.
    QString Name(int AIndex) const;
    // The index of the picture named AName (compared exactly), or -1.
    int IndexOf(const QString& AName) const;

    void Add(const QString& AName, const QIcon& AIcon);

private:
    struct TItem
    {
        QString Name;
        QIcon Icon;
    };
    QList<TItem> FItems;
};

// The styles module as frames and screens reach it.
class IDataStyles : public virtual IInterface
{
    QZ_INTERFACE(IDataStyles, "{6F1C3A52-9B7E-4D2A-8C41-2E5B7D90A6F3}")

public:
    virtual const TImageList& GetImageList() const = 0;
    // The index of the image named AName in the image list (compared
    // exactly), or -1 when there is none: the caller then shows no icon.
    virtual int GetImageIndex(const QString& AName) const = 0;
};

class TdmStyles : public QObject, public IDataStyles
{
    Q_OBJECT

public:
    // The default font and the least row height of the grids.
    static inline const QString CDefaultFontFamily = QStringLiteral("Segoe UI");
    static constexpr float CDefaultFontSize = 13;
    static constexpr int CGridMinRowHeight = 36;

    // Tells the splash "Creating styles...", makes the default font the
    // application's, loads the style book and lends it to the application,
    // and draws the image list.
    explicit TdmStyles(QObject* AOwner = nullptr);
    // The style book takes its sheet off the application.
    ~TdmStyles() override;

    // The names of the image list, in its order.
    static const QStringList& ImageNames();

    TQzStyleBook* StyleBook() const { return FStyleBook; }

    // IDataStyles
    const TImageList& GetImageList() const override { return FImageList; }
    int GetImageIndex(const QString& AName) const override;

private:
    TQzStyleBook* FStyleBook;
    TImageList FImageList;
};

// Sets the default font and the grids' minimum row height, and registers
// TdmStyles with the composition root. Called once before TCore::Run.
void registerDataStyles();
