#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class MusicPaths;

// How the pages are made; the defaults are the registered settings'.
struct HTMLOptions
{
    // Six hexadecimal digits each, as the style sheet takes them: a front end puts the default in place of a
    // setting that is no colour (HTMLPage::colourFor) before it hands them over.
    QString oddColor = QStringLiteral("e7e7e7");
    QString evenColor = QStringLiteral("FFFFFF");
    QString backgroundColor = QStringLiteral("FFFFFF");
    QString textColor = QStringLiteral("000000");
    // The user's own markup, written into every page as it is.
    QString header;
    qint64 fontSize = 0; // 1 larger, -1 smaller, anything else the browser's own
    bool useStars = false; // ratings as stars
    bool numberRows = true; // song pages: a column of row numbers
    // Per page; 0 (or anything below) is one page, anything beyond the int range is held to it.
    qint64 maxSongsPerFile = 0;
    qint64 maxAlbumsPerFile = 0;
    // Names linked to the music files: the files below `musicFolderPath` under `webServerPath`.
    bool addWebServerLinks = false;
    QString webServerPath;
    QString musicFolderPath;
    // Where the songs' files are now, when the mapping rules or the music folders say: the links then point
    // below `musicFolderPath` from there. Null: from the library's locations.
    std::shared_ptr<const MusicPaths> musicPaths;
    bool removeDupes = false; // song pages: songs that agree in every exported field shown once
    bool albumBased = false; // album blocks instead of a song table

    // Classic pages are the ones existing sites and scripts were built around, byte for byte; modern pages
    // are HTML5 for phones and screen readers, with the same content.
    enum class PageStyle { Classic, Modern };
    PageStyle pageStyle = PageStyle::Classic;

    // Modern pages only. Another file of the same playlist offered for download.
    struct Download
    {
        QString label; // what the link says: "M3U8", "CSV", ...
        QString href; // relative to the pages, not yet escaped
    };
    QList<Download> downloads;
    // The site's index relative to the pages, not yet escaped; empty: the pages stand alone.
    QString indexHref;
    // Further pages that may be replaced although they are there: the caller wrote them before and knows them
    // unchanged. Any other file where a further page goes refuses the export.
    QSet<QString> replaceablePages;
};
