// Times the modern HTML pages of a large master playlist against the classic ones in the same run: song-based
// pages at 1,000 songs per page with every field and links on, and album-based pages, each written to disk.
// The two kinds are timed in turns, so that a change in the machine's load falls on both alike. Before the
// ratio is quoted, the song rows of both page sets are checked to hold the same text. Goal: at most 1.3 x.
//
//     bench_html_modern [--library FILE | --tracks N] [--repeat R]
//
// Without --library a library of N tracks (default 50000) is generated with bench/generate_library.py.

#include "BenchSupport.h"
#include "core/fields/FieldVocabulary.h"
#include "core/html/HTML.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/ExportChoices.h"
#include "core/settings/Preferences.h"
#include "support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The text of every song row of the pages in `folder`, in page order, markup removed: the same songs with the
// same values whatever the page style.
QStringList rowTexts(const QString &folder, const QStringList &pageNames)
{
    static const QRegularExpression tags(u"<[^>]*>"_s);
    QStringList rows;
    for (const QString &name : pageNames) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        for (const QStringView line : QStringView(text).split(u'\n')) {
            // Classic rows carry a class on every row; modern rows one on every other row, and no header cell.
            const bool row = line.startsWith(u"<tr class="_s) || line.startsWith(u"<tr><td"_s);
            if (row && !line.contains(u"colspan"_s) && !line.contains(u"<b><i>"_s))
                rows.append(line.toString().remove(tags));
        }
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString libraryPath;
    int tracks = 50000;
    int repeat = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--library"_L1)
            libraryPath = args[i + 1];
        else if (args[i] == "--tracks"_L1)
            tracks = args[i + 1].toInt();
        else if (args[i] == "--repeat"_L1)
            repeat = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    if (libraryPath.isEmpty()) {
        libraryPath = dir.filePath(u"iTunes Music Library.xml"_s);
        if (!BenchSupport::generateLibrary(libraryPath, tracks))
            return 1;
    }

    BenchSupport::CoreGlobals globals(dir.filePath(u"settings.json"_s));
    UserDefaults &store = globals.store;
    ExportChoices &choices = globals.choices;
    choices.getFieldOrder() = FieldVocabulary::offeredKeys();
    choices.getSortOrder() = { u"Artist"_s, u"Album"_s, u"Name"_s };
    store.setBool(false, Preferences::priTunesOrdering);
    store.setInteger(1000, Preferences::prHTMLMaxSongsPerFile);
    store.setInteger(0, Preferences::prHTMLMaxAlbumsPerFile);
    // Stars are drawn differently by the two styles, which would make the rows' texts differ.
    store.setBool(false, Preferences::prHTMLUseStars);
    store.setBool(true, Preferences::prHTMLAddWebServerLinks);
    store.setObject(u"/music"_s, Preferences::prWebServerPath);
    store.setObject(u"/Users/alex/Music/iTunes/iTunes Media"_s, Preferences::prMusicFolderPath);
    store.setObject(u"<p>Our collection &amp; more</p>"_s, Preferences::prHTMLHeader);

    const ExportSettings classic = globals.settings();
    ExportSettings modern = classic;
    modern.html.pageStyle = HTMLOptions::PageStyle::Modern;
    modern.html.indexHref = u"../index.html"_s;
    modern.html.downloads = { { u"M3U8"_s, u"../Master.m3u8"_s }, { u"CSV"_s, u"../Master.csv"_s } };

    const XMLAccessor accessor(libraryPath);
    const QStringList names = accessor.getPlaylistNames();
    if (names.isEmpty()) {
        std::fprintf(stderr, "the library has no playlists\n");
        return 1;
    }
    const std::optional<Playlist> playlist = accessor.getPlaylist(names.first());
    std::printf("Library: %s (%.1f MB)\n", qPrintable(libraryPath), double(QFileInfo(libraryPath).size()) / 1e6);
    std::printf("Master playlist: %lld songs, %lld albums, every field, links on; median of %d runs in turn\n\n",
        qlonglong(playlist->getSongs().size()), qlonglong(playlist->getAlbums().size()), repeat);

    int run = 0;
    QString lastFolder[4];
    const auto save = [&](int which, const ExportSettings &settings, bool albumBased) {
        return [&, which, albumBased] {
            lastFolder[which] = dir.filePath(u"run%1"_s.arg(++run));
            QDir().mkpath(lastFolder[which]);
            HTMLOptions html = settings.html;
            html.albumBased = albumBased;
            HTML::saveHTMLTo(lastFolder[which] + u"/Master.html"_s, *playlist, html, settings.fields, settings.words);
        };
    };
    const std::vector<double> times = BenchSupport::medianTimesInTurn(
        repeat, { save(0, classic, false), save(1, modern, false), save(2, classic, true), save(3, modern, true) });

    const int pages = HTML::filesNeededSongs(int(playlist->getSongs().size()), classic.html.maxSongsPerFile);
    const QStringList pageNames = HTML::pagePaths(u"Master.html"_s, pages);
    const QStringList classicRows = rowTexts(lastFolder[0], pageNames);
    const QStringList modernRows = rowTexts(lastFolder[1], pageNames);
    if (classicRows.size() != playlist->getSongs().size() || classicRows != modernRows) {
        std::fprintf(stderr, "the song rows differ: %lld classic, %lld modern\n", qlonglong(classicRows.size()),
            qlonglong(modernRows.size()));
        return 1;
    }

    std::printf("  %-44s %9.4f s\n", "classic song-based pages (baseline)", times[0]);
    std::printf("  %-44s %9.4f s   %6.3f x classic\n", "modern song-based pages", times[1], times[1] / times[0]);
    std::printf("  %-44s %9.4f s\n", "classic album-based pages (baseline)", times[2]);
    std::printf("  %-44s %9.4f s   %6.3f x classic\n", "modern album-based pages", times[3], times[3] / times[2]);
    std::printf("  the %lld song rows of %d pages hold the same text in both styles; alerts: %lld\n",
        qlonglong(classicRows.size()), pages, qlonglong(globals.interaction.alerts.size()));
    return globals.interaction.alerts.isEmpty() ? 0 : 1;
}
