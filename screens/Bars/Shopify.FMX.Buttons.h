#pragma once

// TStyledButton: a push button drawn by its style lookup, for the buttons of
// the store screens' panels and bars whose look brings a glyph. The looks
// registered by registerStyledButtonLooks() build these parts, each a
// TStylePath (Qz.FMX.Style.Path.h) centred in the button, CGlyphSize square,
// painted in the button's text colour, letting the mouse through:
// - "button.green.only.icon", "button.only.icon": "ImgPath", the slot of a
//   vector icon, empty until its user gives it one (TStylePathHelper);
// - "button.close": "glyph", a cross;
// - "spinleftbutton", "spinrightbutton": "glyph", an arrow to the left or to
//   the right.
// The sheet gives the buttons the rest of their look. Default lookup
// "styledbuttonstyle". Main thread only.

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

// Registers the looks above with the kit's style builders. Calling it again
// changes nothing.
void registerStyledButtonLooks();
