#pragma once

// Pictures of the controls and screens that widget tests build, written as
// build/shots/<name>.png so that a person can look at them, and colours read
// from those pictures at single points. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QImage>

class QWidget;

class TestShots
{
public:
    TestShots() = delete;

    // The folder the pictures go to: shots/ in the build folder, or the one
    // CRATELINE_SHOTS_DIR names (the run on an X server keeps its own).
    static QString Folder();

    // Renders AWidget with its children (shown or not; a widget never shown
    // is polished first) and writes the picture to Folder()/<AName>.png.
    // Returns the picture, one pixel per logical pixel. A picture that cannot
    // be written is a test failure.
    static QImage Write(QWidget& AWidget, const QString& AName);

    // The colour at APoint as ARGB (0xAARRGGBB), not premultiplied.
    static quint32 ColorAt(const QImage& AImage, QPoint APoint);
    // The colour at the centre of the picture.
    static quint32 CenterColor(const QImage& AImage);
};
