#include "windowfit.h"

#include "pagescrollarea.h"

#include <QBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTabWidget>

// Each page's layout, with every widget in it, moves onto a content widget inside a scroll area
// that fills the page. The tab bar, the tool bar and the status bar stay in view, and the page
// objects stay the tab widget's pages.
WindowFit::WindowFit(QMainWindow *window, QTabWidget *tabs, QWidget *focusStart)
    : QObject(window), window(window), tabs(tabs)
{
    setObjectName(QStringLiteral("windowFit"));
    // Moving widgets to a new parent changes the keyboard focus chain: note it and set it again.
    QList<QWidget *> focusChain;
    QSet<QWidget *> inChain; // the chain holds every widget of the window: looked up, not searched
    for (QWidget *widget = focusStart; !inChain.contains(widget); widget = widget->nextInFocusChain()) {
        inChain.insert(widget);
        focusChain.append(widget);
    }
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        auto *content = new QWidget;
        content->setObjectName(page->objectName() + QStringLiteral("Content"));
        // Below its preferred size a page's grid would overlap its groups: it scrolls instead. The
        // preferred size follows the page (the replay bar, say, shows later), so the content never
        // gets smaller than it. It is asked for when the page is laid out, not here: a page out
        // of view costs nothing before the first paint.
        content->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        auto *scroller = new PageScrollArea;
        scroller->setObjectName(page->objectName() + QStringLiteral("ScrollArea"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(content); // before it has a layout, so that nothing asks for its size yet
        content->setLayout(page->layout()); // takes the layout and its widgets over from the page
        // Let the tab's own background show through.
        scroller->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(scroller);
        scrollAreas.append(scroller);
    }
    for (int i = 0; i + 1 < focusChain.size(); ++i)
        if (focusChain[i]->focusPolicy() != Qt::NoFocus && focusChain[i + 1]->focusPolicy() != Qt::NoFocus)
            QWidget::setTabOrder(focusChain[i], focusChain[i + 1]);
}

QSize WindowFit::roomMissingForPages() const
{
    return roomMissingFor(scrollAreas);
}

QScrollArea *WindowFit::currentScrollArea() const
{
    return scrollAreas.value(tabs->currentIndex());
}

// What a page asks for to show whole: its scrolling content's preferred size, with what the page
// holds above and below the scroll area (the Tracking page's Record bar and plot tabs).
static QSize pageWants(const QScrollArea *scroller)
{
    QSize wanted = scroller->widget()->sizeHint();
    const auto *box = qobject_cast<const QBoxLayout *>(scroller->parentWidget()->layout());
    for (int i = 0; box && i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        if (item->widget() == scroller || item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        wanted = QSize(std::max(wanted.width(), hint.width()), wanted.height() + box->spacing() + hint.height());
    }
    return wanted;
}

// Every page lies in the same place; the current one has its geometry already.
QSize WindowFit::roomMissingFor(const QList<QScrollArea *> &pages) const
{
    const QSize room = tabs->currentWidget()->size();
    QSize missing(0, 0);
    for (const QScrollArea *scroller : pages)
        missing = missing.expandedTo(pageWants(scroller) - room);
    return missing;
}

void WindowFit::fitOnFirstShow()
{
    if (fitted)
        return;
    fitted = true;
    QWidget *tracking = tabs->findChild<QWidget *>(QStringLiteral("Tracking"));
    QList<QScrollArea *> pages{scrollAreas.value(tabs->indexOf(tracking))};
    if (tabs->currentWidget() != tracking)
        pages.append(currentScrollArea());
    pages.removeAll(nullptr);
    QSize wanted = window->size() + roomMissingFor(pages);
    const QScreen *display = window->screen();
    const QSize available = display ? display->availableGeometry().size() : QSize();
    if (!available.isEmpty() && wanted.height() > (available - windowFrame).height())
        wanted.rwidth() += window->style()->pixelMetric(QStyle::PM_ScrollBarExtent); // the page scrolls: room for its bar
    window->resize(firstWindowSize(window->size(), wanted, available));
}

QSize firstWindowSize(QSize current, QSize wanted, QSize available)
{
    const QSize size = current.expandedTo(wanted);
    if (available.isEmpty())
        return size;
    return size.boundedTo(available - windowFrame);
}
