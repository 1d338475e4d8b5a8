/*
 * Chooses the per-page sizes offered for a list of items and keeps those whose page count stays
 * within HTML::maxPageFiles. Every count goes through pagesFor, which defers to
 * HTMLPage::pagesNeeded.
 */
#include "PageSizes.h"

#include "HTML.h"
#include "HTMLPage.h"

#include <QStringList>
#include <limits>

namespace PageSizes {

QList<int> standard()
{
    return { 10, 25, 50, 100, 200, 250, 500, 1000 };
}

QList<int> offeredFor(qint64 items)
{
    QList<int> sizes = standard();
    if (!tooManyPages(items, sizes.last()))
        return sizes;
    // 2, 5, 10 times a power of ten, until one fits; the limit a page can hold ends the series at the latest.
    for (qint64 decade = 1000; decade <= std::numeric_limits<int>::max() / 10; decade *= 10) {
        for (const qint64 factor : { 2, 5, 10 }) {
            const int size = int(decade * factor);
            sizes.append(size);
            if (!tooManyPages(items, size))
                return sizes;
        }
    }
    // Reached only when no size in the series fits; every size tried is returned.
    return sizes;
}

int pagesFor(qint64 items, qint64 perPage)
{
    return HTMLPage::pagesNeeded(items, perPage);
}

bool tooManyPages(qint64 items, qint64 perPage)
{
    return pagesFor(items, perPage) > HTML::maxPageFiles;
}

QList<int> fitting(qint64 items)
{
    QList<int> sizes;
    // Smaller standard sizes can give too many pages even when the largest fits, so each size is
    // checked again.
    for (const int size : offeredFor(items)) {
        if (!tooManyPages(items, size))
            sizes.append(size);
    }
    return sizes;
}

QString listed(const QList<int> &sizes)
{
    QStringList texts;
    texts.reserve(sizes.size());
    for (const int size : sizes)
        texts.append(QString::number(size));
    return texts.join(QLatin1StringView(", "));
}

} // namespace PageSizes
