#pragma once
// PageScrollArea: the scroll area a page of the window scrolls in on a small screen. While its
// page is out of view its preferred size does not ask the page for one: the tab widget asks every
// page when the window is first shown, and measuring the pages out of view then cost more than
// the rest of the start. Once shown it asks its content as a scroll area does.

#include <QScrollArea>

class PageScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return isVisible() ? QScrollArea::sizeHint() : QAbstractScrollArea::sizeHint(); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QScrollArea::showEvent(event);
        updateGeometry(); // the page's layout asks again, now for the content's size
    }
};
