// Builds the master playlist of a generated library with its albums and sorts it by "Artist", "Album",
// "TrackNumber"; then does the same the straightforward way (albums found by a linear scan over the albums so
// far, the sort entries' fields looked up at every comparison) and prints both with the ratio.
//
//     bench_library [--tracks N] [--library FILE] [--runs R]

#include "BenchSupport.h"
#include "core/library/SongSort.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Takes the vector by value, so the caller's order is untouched; for an even count it returns the
// upper middle, e.g. {3,1,4,2} sorts to {1,2,3,4} and index 4/2=2 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString generate(int tracks)
{
    // One cached file per track count: it is generated only when missing, so a later run with the
    // same N reuses whatever file is already at that path.
    const QString path = u"/tmp/setlistry-bench-%1.xml"_s.arg(tracks);
    if (!QFile::exists(path)) {
        std::printf("generating %d tracks into %s\n", tracks, qPrintable(path));
        BenchSupport::generateLibrary(path, tracks);
    }
    return path;
}

// The straightforward forms, kept here as the baseline.
AlbumList groupByLinearScan(const SongList &songs)
{
    AlbumList albums;
    for (const SongPtr &song : songs) {
        if (song->getAlbum().isEmpty())
            continue;
        // Each song is matched against every album so far by its first song's album name, so
        // grouping cost grows with songs times albums; songs with an empty album were skipped
        // above and join no album.
        auto it = std::find_if(
            albums.begin(), albums.end(), [&](const SongList &a) { return a.first()->getAlbum() == song->getAlbum(); });
        if (it == albums.end())
            albums.append(SongList { song });
        else
            it->append(song);
    }
    // Albums are sorted by track number only after every song is placed, so each album's final
    // order does not depend on the order songs arrived.
    for (SongList &album : albums)
        SongSort::sortByTrackNumber(album);
    return albums;
}

void sortLookingUpTitlesEveryTime(SongList &songs, const QStringList &sortKeys)
{
    // The comparator passes the sort keys to mainSort at every comparison, so the keys' fields are
    // looked up again for each pair compared.
    SongSort::mergeSort(songs, [&sortKeys](const SongPtr &a, const SongPtr &b) { return a->mainSort(*b, sortKeys); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int tracks = 200000;
    int runs = 5;
    QString library;
    const QStringList args = app.arguments();
    // Arguments are read as flag-value pairs; an unknown flag is skipped together with its value,
    // and a last flag without a value is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--tracks"_s)
            tracks = args[i + 1].toInt();
        else if (args[i] == u"--library"_s)
            library = args[i + 1];
        else if (args[i] == u"--runs"_s)
            runs = args[i + 1].toInt();
    }
    if (library.isEmpty())
        library = generate(tracks);

    BenchSupport::CoreGlobals globals;
    // Set once before any timing, so both the hashed sort and the baseline sort use the same three
    // keys.
    globals.choices.getSortOrder() = { u"Artist"_s, u"Album"_s, u"TrackNumber"_s };

    QElapsedTimer timer;
    timer.start();
    const XMLAccessor accessor(library);
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    // The first playlist name is taken as the master; when none yields a playlist the program
    // exits with 1 before any run.
    const QString master = accessor.getPlaylistNames().value(0);
    if (!accessor.getPlaylist(master)) {
        std::fprintf(stderr, "no playlist in %s\n", qPrintable(library));
        return 1;
    }

    std::vector<double> build, sort, baseBuild, baseSort;
    qsizetype songCount = 0, albumCount = 0;
    for (int r = 0; r < runs; ++r) {
        timer.restart();
        // Build time is the whole getPlaylist call, measured again on every run rather than
        // reusing the loaded playlist.
        const auto playlist = accessor.getPlaylist(master);
        build.push_back(double(timer.nsecsElapsed()) / 1e6);
        SongList songs = playlist->getSongs();
        songCount = songs.size();
        albumCount = playlist->getAlbums().size();
        timer.restart();
        SongSort::sortWithMainSort(songs, globals.choices.getSortOrder());
        sort.push_back(double(timer.nsecsElapsed()) / 1e6);

        // Baseline: the same songs, grouped and sorted the straightforward way.
        const SongList original = playlist->getSongs();
        timer.restart();
        const AlbumList albums = groupByLinearScan(original);
        // The baseline build adds this run's getPlaylist time to the linear grouping, so both
        // build columns include the same playlist fetch.
        baseBuild.push_back(build.back() + double(timer.nsecsElapsed()) / 1e6);
        // A fresh copy of the unsorted songs, so the baseline sort starts from the same order the
        // timed sort started from.
        SongList copy = original;
        timer.restart();
        sortLookingUpTitlesEveryTime(copy, globals.choices.getSortOrder());
        baseSort.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Both forms must agree on the album count and on the fully sorted order; a mismatch is
        // only printed, and the runs go on.
        if (albums.size() != albumCount || copy != songs)
            std::printf("MISMATCH between the two forms\n");
    }

    std::printf("library: %s (%lld songs in the master playlist, %lld albums), loaded in %.0f ms\n",
        qPrintable(library), qlonglong(songCount), qlonglong(albumCount), loadMs);
    std::printf("%-44s %10s %10s %10s\n", "median of runs (ms)", "build", "sort", "total");
    // Ratios divide baseline by setlistry: e.g. b=10 ms and bb=40 ms print build 4.0x.
    const double b = median(build), s = median(sort), bb = median(baseBuild), bs = median(baseSort);
    std::printf("%-44s %10.1f %10.1f %10.1f\n", "setlistry (hashed albums, fields resolved)", b, s, b + s);
    std::printf("%-44s %10.1f %10.1f %10.1f\n", "baseline (linear album scan, titles per cmp)", bb, bs, bb + bs);
    std::printf(
        "ratio baseline/setlistry: build %.1fx, sort %.1fx, total %.1fx\n", bb / b, bs / s, (bb + bs) / (b + s));
    return 0;
}
