#ifndef MANUALSECTIONS_H
#define MANUALSECTIONS_H

// The manual's section for each page of the window, by the page's object name: F1 opens the
// manual there. The anchors are those of the manual's headings (manualdocument.h).

#include <QString>

namespace manual {

struct PageSection {
    const char *page;   // the page's object name in the window's tab widget
    const char *anchor; // the heading's anchor in docs/manual.md
};

inline constexpr PageSection pageSections[] = {
    {"Viewing", "the-viewing-page"},
    {"Tracking", "the-tracking-page"},
    {"Options", "the-options-page"},
    {"Disk", "the-disk-page"},
};

// The anchor of the page's section; the start of the manual for a page it does not know.
inline QString sectionOfPage(const QString &page)
{
    for (const PageSection &entry : pageSections)
        if (page == QLatin1String(entry.page))
            return QString::fromLatin1(entry.anchor);
    return QString();
}

} // namespace manual

#endif // MANUALSECTIONS_H
