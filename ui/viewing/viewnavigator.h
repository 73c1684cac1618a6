#pragma once
// ViewNavigator: zoom and pan of the Viewing page's image view. The view starts fitted: the
// picture fills it as far as its aspect ratio allows, and stays so whenever the view's size
// changes (the lab opening beside it, the window maximised on another page, a moved splitter).
// The wheel zooms about the pointer, a drag with the middle button, or with the left one while
// Space is held, pans; fit() and actualSize() (one frame pixel on one screen pixel) set the scale.
// Once zoomed or panned, the view keeps its scale until fit() or a picture of another size.
//
// It filters the view's events and leaves every other one (the rubber band of the selection, the
// pixel read-out) to the view and its scene.

#include <QObject>
#include <QPoint>
#include <QRectF>

class QGraphicsView;

class ViewNavigator : public QObject
{
    Q_OBJECT

public:
    // The scales a zoom keeps within.
    static constexpr double smallestScale = 0.05, largestScale = 64.0;

    explicit ViewNavigator(QGraphicsView *view, QObject *parent = nullptr);

    bool isFitted() const { return fitted; }
    // The view's scale: screen pixels a scene unit (a frame pixel).
    double scale() const;

    // The picture fitted to the view, and kept fitted.
    void fit();
    // One frame pixel a screen pixel, about the view's centre.
    void actualSize();
    // Zooms by `factor` keeping the scene point under `viewportPosition` where it is.
    void zoomBy(double factor, const QPoint &viewportPosition);
    // Moves the picture by `delta` screen pixels.
    void panBy(const QPoint &delta);
    // The scene rectangle has become `rectangle`: another size fits it afresh, the same keeps a
    // zoom (a new Live View frame).
    void showSceneRect(const QRectF &rectangle);
    // Fits again when fitted (the view's size or its scene changed).
    void refit();

signals:
    void scaleChanged(double scale); // 0: no picture to scale

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setScale(double scale, const QPoint &viewportPosition);

    QGraphicsView *view;
    bool fitted = true;
    bool spaceHeld = false;
    bool panning = false;
    QPoint lastPanPosition;
};
