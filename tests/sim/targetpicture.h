#pragma once
// A still picture for the virtual camera's --scene: one red disc in the middle of a plain grey
// wall, so the tracked centroid shows exactly where the servos point the view.

#include <QImage>
#include <QPainter>
#include <QString>

inline QString writeTargetPicture(const QString &folder)
{
    QImage picture(640, 480, QImage::Format_RGB888);
    picture.fill(QColor(90, 90, 90));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QPoint(320, 240), 48, 48);
    painter.end();
    const QString file = folder + QStringLiteral("/target.png");
    return picture.save(file) ? file : QString();
}

// The thresholds that pick out the disc (red, green and blue minimum and maximum) and nothing of
// the wall.
constexpr int targetThresholds[6] = {150, 255, 0, 100, 0, 100};
