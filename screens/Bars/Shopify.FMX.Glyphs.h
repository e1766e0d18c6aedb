#pragma once

// The looks of the store screens' controls that bring a glyph, and
// TStyledButton, the push button that takes them.
//
// registerGlyphLooks() registers with the kit's style builders the looks
// below. Each builds a TStylePath part (Qz.FMX.Style.Path.h), CGlyphSize
// square, painted in its control's text colour unless the sheet gives it a
// fill, letting the mouse through:
// - "button.green.only.icon", "button.only.icon": "ImgPath", the slot of a
//   vector icon, empty until the button's user gives it one
//   (TStylePathHelper), centred in the button;
// - "button.close": "glyph", a cross, centred;
// - "spinleftbutton", "spinrightbutton": "glyph", an arrow to the left or to
//   the right, centred;
// - "edit.search": "glyph", a magnifier at the edit's left end, in the room
//   the sheet leaves before the text.
// The sheet gives the controls the rest of their look.
//
// TStyledButton is a push button drawn by its style lookup that keeps the
// glyph parts of its look centred, with the pointing hand over it. Default
// lookup "styledbuttonstyle".
//
// Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QPushButton>

class TStyledButton : public TStyledWidget<QPushButton>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString TagString READ TagString WRITE SetTagString)

public:
    static constexpr int CGlyphSize = 16;
    // Arrows to the left and to the right, path data in a 16 x 16 box.
    static inline const QString CArrowLeftPath
        = QStringLiteral("M10 3 L5 8 L10 13 L11.2 11.8 L7.4 8 L11.2 4.2 Z");
    static inline const QString CArrowRightPath
        = QStringLiteral("M6 3 L11 8 L6 13 L4.8 11.8 L8.6 8 L4.8 4.2 Z");

    explicit TStyledButton(QWidget* AParent = nullptr);
    ~TStyledButton() override;

    // A name the button's owner keeps with it (the name of its icon).
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue) { FTagString = AValue; }

signals:
    void applyStyleLookup();

protected:
    void ApplyStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void PlaceParts();

    QString FTagString;
};

// Registers the looks above. Calling it again changes nothing.
void registerGlyphLooks();
