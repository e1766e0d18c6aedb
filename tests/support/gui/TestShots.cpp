/*
 * Grabs a widget into a PNG under a folder that the environment can redirect, and reads single
 * pixels of the picture back as ARGB.
 */
#include "TestShots.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

QString TestShots::Folder()
{
    // A run on another display keeps its pictures apart.
    const QString folder = qEnvironmentVariable("CRATELINE_SHOTS_DIR");
    return folder.isEmpty() ? QStringLiteral(CRATELINE_BINARY_DIR "/shots") : folder;
}

QImage TestShots::Write(QWidget& AWidget, const QString& AName)
{
    AWidget.ensurePolished();
    QPixmap pixmap = AWidget.grab();
    // The grab holds device pixels; resetting the ratio and scaling to the widget's size gives one
    // pixel per logical pixel, so a 2x grab of a 100x40 widget becomes 100x40.
    pixmap.setDevicePixelRatio(1);
    QImage image = pixmap.toImage().scaled(AWidget.size());
    const QString path = Folder() + u'/' + AName + QStringLiteral(".png");
    if (!QDir().mkpath(Folder()) || !image.save(path))
        ADD_FAILURE() << "Cannot write the picture " << path.toStdString();
    return image;
}

quint32 TestShots::ColorAt(const QImage& AImage, QPoint APoint)
{
    return AImage.pixelColor(APoint).rgba();
}

quint32 TestShots::CenterColor(const QImage& AImage)
{
    return ColorAt(AImage, QPoint(AImage.width() / 2, AImage.height() / 2));
}
