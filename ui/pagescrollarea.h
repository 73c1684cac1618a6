#pragma once
// PageScrollArea: the scroll area a page of the window scrolls in on a small screen. Its own
// preferred size does not ask its page for one: the tab widget asks every page when the window
// is first shown, and laying out the pages out of view then cost more than the rest of the start.
// A page's content is measured when the page is laid out (first opened), and the window's first
// fit measures the pages it sizes itself to.

#include <QScrollArea>

class PageScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return QAbstractScrollArea::sizeHint(); }
};
