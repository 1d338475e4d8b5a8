// Times the HTML page sets of a large master playlist against loading the library in the same run: song-based
// pages at 1,000 songs per page with every field and links on, and album-based pages.
//
//     bench_html [--library FILE | --tracks N] [--repeat R]
//
// Without --library a library of N tracks (default 50000) is generated with bench/generate_library.py.

#include "BenchSupport.h"
#include "core/fields/FieldVocabulary.h"
#include "core/html/HTML.h"
#include "core/library/SongSort.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/ExportChoices.h"
#include "core/settings/Preferences.h"
#include "support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Prints one figure with its ratio to the baseline: 0.2 s against a 0.8 s load prints 0.250 x
// load.
void row(const char *what, double seconds, double baseline, const char *baselineName)
{
    std::printf("  %-50s %9.4f s   %6.3f x %s\n", what, seconds, seconds / baseline, baselineName);
}

// The file count and total size, in millions of bytes, of one page set.
struct Written
{
    int files = 0;
    double megabytes = 0;
};

// Counts only the files directly in `folder`; subfolders are neither counted nor entered.
Written written(const QString &folder)
{
    Written w;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        ++w.files;
        w.megabytes += double(info.size()) / 1e6;
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString libraryPath;
    int tracks = 50000;
    int repeat = 5;
    const QStringList args = app.arguments();
    // Arguments are read in pairs, flag then value. An unknown flag is skipped along with its
    // value, and a lone last argument is ignored. `--repeat 0` still gives one run, and a
    // `--tracks` value that is not a number gives 0.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--library"_L1)
            libraryPath = args[i + 1];
        else if (args[i] == "--tracks"_L1)
            tracks = args[i + 1].toInt();
        else if (args[i] == "--repeat"_L1)
            repeat = std::max(1, args[i + 1].toInt());
    }

    // The temporary folder holds the generated library, the settings file and every page folder.
    // All of them go when main returns.
    QTemporaryDir dir;
    if (libraryPath.isEmpty()) {
        libraryPath = dir.filePath(u"iTunes Music Library.xml"_s);
        if (!BenchSupport::generateLibrary(libraryPath, tracks))
            return 1;
    }

    // The core's globals, as the front ends set them, over a throw-away settings file.
    BenchSupport::CoreGlobals globals(dir.filePath(u"settings.json"_s));
    UserDefaults &store = globals.store;
    ExportChoices &choices = globals.choices;
    ScriptedInteraction &interaction = globals.interaction;
    // Every offered field makes each row as wide as it can be.
    choices.getFieldOrder() = FieldVocabulary::offeredKeys(); // every field
    choices.getSortOrder() = { u"Artist"_s, u"Album"_s, u"Name"_s };
    store.setBool(false, Preferences::priTunesOrdering);
    // Songs per page decides how many pages the song-based set has. The album limit is set apart
    // from it.
    store.setInteger(1000, Preferences::prHTMLMaxSongsPerFile);
    store.setInteger(0, Preferences::prHTMLMaxAlbumsPerFile);
    store.setBool(true, Preferences::prHTMLUseStars);
    store.setBool(true, Preferences::prHTMLAddWebServerLinks);
    store.setObject(u"/music"_s, Preferences::prWebServerPath);
    store.setObject(u"/Users/alex/Music/iTunes/iTunes Media"_s, Preferences::prMusicFolderPath);
    store.setObject(u"<p>Our collection &amp; more</p>"_s, Preferences::prHTMLHeader);

    // Read after every store write above, so that the export sees all of them. Only albumBased
    // then differs in the album copy.
    const ExportSettings settings = globals.settings();
    ExportSettings albumSettings = settings;
    albumSettings.html.albumBased = true;
    const HTMLOptions &html = settings.html;
    const QStringList &fields = settings.fields.fields;

    std::printf("Library: %s (%.1f MB)\n", qPrintable(libraryPath), double(QFileInfo(libraryPath).size()) / 1e6);
    std::printf("Median of %d runs.\n\n", repeat);

    // Baseline: reading the library file, as the application does at start.
    std::unique_ptr<XMLAccessor> accessor;
    // Each run replaces `accessor`; the library of the last run is the one queried below.
    const double load
        = BenchSupport::medianTime(repeat, [&] { accessor = std::make_unique<XMLAccessor>(libraryPath); });
    const QStringList names = accessor->getPlaylistNames();
    if (names.isEmpty()) {
        std::fprintf(stderr, "the library has no playlists\n");
        return 1;
    }
    // The master playlist is the library's first entry and holds every track.
    const QString master = names.first();
    std::optional<Playlist> playlist;
    // Each run builds the playlist anew. Only the last one is kept in `playlist`.
    const double build = BenchSupport::medianTime(repeat, [&] { playlist = accessor->getPlaylist(master); });
    // Sorted once, outside any timing, so that the row and page figures measure the text alone.
    // The sort is timed on its own below.
    SongList sorted = playlist->getSongs();
    SongSort::sortWithMainSort(sorted, settings.fields.sort);
    // The page counts come from the sorted list's length and the album count under the settings'
    // limits. The path lists below are built from them.
    const int songPages = HTML::filesNeededSongs(int(sorted.size()), html.maxSongsPerFile);
    const int albumPages = HTML::filesNeededAlbums(int(playlist->getAlbums().size()), html.maxAlbumsPerFile);

    std::printf("Master playlist \"%s\": %lld songs, %lld albums; %lld fields, links on\n", qPrintable(master),
        qlonglong(sorted.size()), qlonglong(playlist->getAlbums().size()), qlonglong(choices.getFieldOrder().size()));
    std::printf("Baseline: loading the library            %9.4f s\n\n", load);

    int run = 0;
    // Each save writes to a new folder, run1, run2 and so on. The counter is shared, so the album
    // runs carry on the numbering after the song runs.
    const auto freshFolder = [&] {
        const QString folder = dir.filePath(u"run%1"_s.arg(++run));
        QDir().mkpath(folder);
        return folder;
    };

    // Sorts a fresh copy each time. Sorting `sorted` again would time an already ordered list.
    const double sort = BenchSupport::medianTime(repeat, [&] {
        SongList copy = playlist->getSongs();
        SongSort::sortWithMainSort(copy, settings.fields.sort);
    });
    // These paths only give the page names that go into the text. Nothing is written at them.
    const QStringList songPaths = HTML::pagePaths(dir.filePath(u"Master.html"_s), songPages);
    const double rows
        = BenchSupport::medianTime(repeat, [&] { HTML::getFileCenter(sorted, fields, html, settings.words); });
    const double songText = BenchSupport::medianTime(
        repeat, [&] { HTML::makeExportStrings(sorted, songPaths, master, fields, html, settings.words); });
    QString lastSongFolder;
    // Only the last run's folder is kept, so `written` counts a single page set rather than all of
    // them.
    const double songSave = BenchSupport::medianTime(repeat, [&] {
        lastSongFolder = freshFolder();
        HTML::saveHTMLTo(lastSongFolder + u"/Master.html"_s, *playlist, html, settings.fields, settings.words);
    });
    // Counts what one song-based save wrote, with the first page named Master.html.
    const Written songWritten = written(lastSongFolder);

    const QStringList albumPaths = HTML::pagePaths(dir.filePath(u"Albums.html"_s), albumPages);
    // Page texts for the album-based set, with no file written.
    const double albumText = BenchSupport::medianTime(
        repeat, [&] { HTML::makeAlbumBasedExportStrings(*playlist, albumPaths, html, settings.words); });
    QString lastAlbumFolder;
    const double albumSave = BenchSupport::medianTime(repeat, [&] {
        lastAlbumFolder = freshFolder();
        // The album-based save differs from the song-based one only in albumSettings.html.
        HTML::saveHTMLTo(
            lastAlbumFolder + u"/Albums.html"_s, *playlist, albumSettings.html, settings.fields, settings.words);
    });
    const Written albumWritten = written(lastAlbumFolder);

    std::printf("HTML export of the master playlist (goal: at most 0.5 s beyond loading)\n");
    row("getPlaylist (new Song records)", build, load, "load");
    std::printf("  song-based, 1,000 songs per page: %d pages\n", songPages);
    row("  getFileCenter (every row, sorted list)", rows, load, "load");
    row("  makeExportStrings (rows + pages)", songText, load, "load");
    row("  sort by 3 keys (part of saveHTMLTo)", sort, load, "load");
    row("saveHTMLTo song-based (sort+pages+UTF-8+write)", songSave, load, "load");
    std::printf("  album-based: %d page(s)\n", albumPages);
    row("  makeAlbumBasedExportStrings", albumText, load, "load");
    row("saveHTMLTo album-based (pages+UTF-8+write)", albumSave, load, "load");
    // These sums add two medians, the playlist build and the save, as one export from a loaded
    // library would do both.
    row("getPlaylist + saveHTMLTo song-based", build + songSave, load, "load");
    row("getPlaylist + saveHTMLTo album-based", build + albumSave, load, "load");
    std::printf("  written: %d files, %.1f MB song-based; %d files, %.1f MB album-based; alerts: %lld\n",
        songWritten.files, songWritten.megabytes, albumWritten.files, albumWritten.megabytes,
        qlonglong(interaction.alerts.size()));
    // Any alert raised during the runs makes the exit status 1, even though every figure has been
    // printed.
    return interaction.alerts.isEmpty() ? 0 : 1;
}
