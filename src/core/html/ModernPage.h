#pragma once

#include "HTMLOptions.h"
#include "core/library/Song.h"
#include "core/text/Words.h"

#include <QString>
#include <QStringList>

// The frame of every modern page, song pages and album pages alike: an HTML5 document in the language of its
// words, with a viewport for phones, the playlist's name as the one level-one heading, the user's header, the
// downloads and the link to the site's index in the banner, the page links in a labelled navigation, the body
// in the main landmark and the playlist's totals in the footer. Everything it needs is inside the page: no
// style sheet, font or script is fetched, so a page works offline and from file://.
class ModernPage
{
public:
    // A set of `items` body items at `limit` a page (0: one page) for `playlistName`, stored at `filePaths`;
    // the footer gives the totals of `songs`. `extraStyle` is the page kind's own part of the style sheet.
    ModernPage(const QString &playlistName, const QStringList &filePaths, const SongList &songs, qsizetype items,
        qint64 limit, const HTMLOptions &options, const Words &words, QLatin1StringView extraStyle);

    // The value of the page's lang attribute: the language of `words`.
    static QString language(const Words &words);
    // The style sheet for `options`: the user's colours and font size, a dark variant when the colours are the
    // defaults, and a print variant.
    static QString styleSheet(const HTMLOptions &options);

    int pages() const { return int(m_hrefs.size()); }
    qsizetype firstItem(int page) const;
    qsizetype items() const { return m_items; }

    // Page `page` (from 1), its body made by `appendItems(out, first, last)` for the items [first, last).
    template<typename AppendItems> QString make(int page, AppendItems &&appendItems)
    {
        const qsizetype first = firstItem(page);
        const qsizetype last = firstItem(page + 1);
        QString out;
        out.reserve(estimate(last - first));
        appendTop(out, page);
        const qsizetype bodyStart = out.size();
        appendItems(out, first, last);
        m_bodyChars += out.size() - bodyStart;
        m_itemsMade += last - first;
        appendBottom(out);
        return out;
    }

private:
    void appendTop(QString &out, int page) const;
    void appendBottom(QString &out) const;
    qsizetype estimate(qsizetype items) const;

    const qsizetype m_items;
    const qint64 m_perPage;
    QString m_escapedName;
    QString m_headStart; // up to the title's text
    QString m_headEnd; // from the end of the title to the level-one heading
    QString m_bannerRest; // after the page number: the header text, the downloads, the start of main
    QString m_pageWord;
    QString m_pagesLabel;
    QString m_footer;
    QStringList m_hrefs;
    qsizetype m_bodyChars = 0;
    qsizetype m_itemsMade = 0;
};
