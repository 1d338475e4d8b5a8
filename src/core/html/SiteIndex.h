#pragma once

#include "HTMLOptions.h"
#include "core/text/Words.h"

#include <QList>
#include <QString>

// The index page of a site of playlists: every playlist, nested in its folders as the library nests them,
// with its number of songs and total time, each linked to its first page. Styled like the modern pages.
class SiteIndex
{
public:
    SiteIndex() = delete;

    struct Entry
    {
        QString name;
        int depth = 0; // 0 at the top; an entry one deeper than the folder before it lies in that folder
        bool folder = false;
        QString href; // the first page, relative to the index, not yet escaped; empty: no page was written
        qsizetype songs = 0;
        QString totalTime; // as the pages' footers give it
    };

    // The index of `entries` in their order, in the colours of `options`, in `words`.
    static QString makeText(const QList<Entry> &entries, const HTMLOptions &options, const Words &words);
};
