/*
 * Writes the index page as a whole HTML document: a head with the modern style sheet plus the tree
 * rules, a heading, one nested list built from the entries' depths, and a footer counting the
 * playlists. appendEntry writes an item's content but leaves its <li> open. makeText closes items
 * and lists as the depth falls, so entries must come in tree order, each folder followed by its
 * contents.
 */
#include "SiteIndex.h"

#include "HTMLEscape.h"
#include "ModernPage.h"
#include "core/text/kwStringMethods.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QLatin1StringView kIndexStyle = ".tree,.tree ul{list-style:none;margin:0;padding:0}\n"
                                      ".tree ul{margin-left:1.25rem;padding-left:.75rem;"
                                      "border-left:1px solid var(--fg)}\n"
                                      ".tree li{margin:.35rem 0}\n"
                                      ".tree .folder>span{font-weight:bold}\n"
                                      ".tree .meta{white-space:nowrap}\n"
                                      ".tree a{overflow-wrap:anywhere}\n"_L1;

// A folder gets a bold span and no counts. A playlist is linked only when it has an href,
// otherwise shown as plain text, and is followed by its song count and total time.
void appendEntry(QString &out, const SiteIndex::Entry &entry, const Words &words)
{
    out.append(entry.folder ? "<li class=\"folder\"><span>"_L1 : "<li>"_L1);
    if (!entry.folder && !entry.href.isEmpty()) {
        out.append("<a href=\""_L1 % HTMLEscape::escaped(entry.href) % "\">"_L1);
        HTMLEscape::append(out, entry.name);
        out.append("</a>"_L1);
    } else {
        HTMLEscape::append(out, entry.name);
    }
    if (entry.folder) {
        out.append("</span>"_L1);
        return;
    }
    out.append(" <span class=\"meta\">("_L1);
    kwStringMethods::appendDecimal(entry.songs, out);
    out.append(u' ');
    HTMLEscape::append(out, words.text("songs"_L1));
    out.append(", "_L1);
    HTMLEscape::append(out, entry.totalTime);
    out.append(")</span>"_L1);
}

} // namespace

QString SiteIndex::makeText(const QList<Entry> &entries, const HTMLOptions &options, const Words &words)
{
    const QString title = HTMLEscape::escaped(words.text("All playlists"_L1));
    QString out;
    out.reserve(4000 + entries.size() * 120);
    out.append("<!DOCTYPE html>\n<html lang=\""_L1 % ModernPage::language(words)
        % "\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"_L1
        % title % "</title>\n<style>\n"_L1 % ModernPage::styleSheet(options) % kIndexStyle
        % "</style>\n</head>\n<body>\n<header>\n<h1>"_L1 % title % "</h1>\n</header>\n<main>\n"_L1);

    // Lists open and close as the depth goes up and down; an item stays open until its folder's list ends.
    int open = 0;
    qsizetype playlists = 0;
    for (const Entry &entry : entries) {
        // Clamped to 0..open, so an entry goes at most one level deeper than the one before; a
        // jump from depth 0 to 3 nests just one list.
        const int depth = std::min(std::max(entry.depth, 0), open);
        if (open == 0) {
            out.append("<ul class=\"tree\">\n"_L1);
            open = 1;
        } else if (depth == open) {
            out.append("\n<ul>\n"_L1);
            ++open;
        } else {
            // At the same depth or shallower, the previous item closes, then each list with the
            // item holding it until open is depth + 1. For example, going from open 3 back to
            // depth 0 closes two lists.
            out.append("</li>\n"_L1);
            for (; open > depth + 1; --open)
                out.append("</ul>\n</li>\n"_L1);
        }
        appendEntry(out, entry, words);
        if (!entry.folder)
            ++playlists;
    }
    // After the last entry, its item and every nested list close, then the outer tree list; with
    // no entries, no list is written.
    if (open > 0) {
        out.append("</li>\n"_L1);
        for (; open > 1; --open)
            out.append("</ul>\n</li>\n"_L1);
        out.append("</ul>\n"_L1);
    }
    out.append("</main>\n<footer>\n<p>"_L1);
    // Counts playlists only, not folders.
    HTMLEscape::append(out, words.text("%1 playlists"_L1).arg(playlists));
    out.append("</p>\n</footer>\n</body>\n</html>\n"_L1);
    return out;
}
