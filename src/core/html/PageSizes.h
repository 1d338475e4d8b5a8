#pragma once

#include <QList>
#include <QString>

// The sizes offered for the songs and albums per page, and which of them split a playlist into a page set
// that can be written (at most HTML::maxPageFiles pages).
namespace PageSizes {

// The sizes every playlist is offered, ascending.
QList<int> standard();
// standard(), and when none of them splits `items` into few enough pages, the larger sizes of the series
// 2,000, 5,000, 10,000, 20,000, 50,000, ... up to the first that does: a long playlist can always be split.
QList<int> offeredFor(qint64 items);
// The pages `items` take at `perPage` a page; 0 (or a stray negative size) is one page.
int pagesFor(qint64 items, qint64 perPage);
// Whether `items` at `perPage` give more pages than a page set may have.
bool tooManyPages(qint64 items, qint64 perPage);
// Those of offeredFor(items) that give few enough pages, ascending ("Unlimited" always does and is not listed).
QList<int> fitting(qint64 items);
// "250, 500, 1000": the sizes as the pop-ups title them, for a message.
QString listed(const QList<int> &sizes);

} // namespace PageSizes
