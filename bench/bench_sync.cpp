// Times an --all run of a generated library with many playlists into an empty folder against the same run
// again with nothing changed, and checks that the second run wrote nothing: by its own count and by the inode
// and modification time of every file in the folder.
//
//     bench_sync [--tracks N] [--playlists P] [--formats m3u8,html]
//
// The library (default 50,000 tracks, 400 playlists) is generated with bench/generate_library.py.

#include "core/flow/ExportAll.h"
#include "core/flow/ExportFormat.h"
#include "core/library/XMLAccessor.h"
#include "core/settings/SettingsValues.h"
#include "core/text/Words.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A file as seen on disk between the two runs. Rewriting a file in place changes its time, and
// replacing it with a new file changes its inode, so comparing all three catches either.
struct Stamp
{
    qint64 size = 0;
    quint64 inode = 0;
    // Seconds and nanoseconds joined, so two writes within the same second still differ.
    qint64 mtimeNs = 0;
    // Equal only when size, inode and time all match.
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

// Every file, hidden ones included, below dir and its subfolders, keyed by full path; directories
// are left out by QDir::Files.
QMap<QString, Stamp> stamps(const QString &dir)
{
    QMap<QString, Stamp> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat stamps a symbolic link itself rather than the file it points to.
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        // For example, tv_sec 10 and tv_nsec 250 give 10000000250.
        files.insert(path, { st.st_size, st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec });
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int tracks = 50000;
    int playlists = 400;
    QString formats = u"m3u8,html"_s;
    const QStringList args = app.arguments();
    // Arguments are read in pairs from index 1, so an unknown flag skips its value too, and a last
    // flag without a value is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--tracks"_L1)
            tracks = args[i + 1].toInt();
        else if (args[i] == "--playlists"_L1)
            playlists = args[i + 1].toInt();
        else if (args[i] == "--formats"_L1)
            formats = args[i + 1];
    }
    // The library and the output folder both live here and go away with it when main returns.
    QTemporaryDir work;
    const QString library = work.filePath(u"library.xml"_s);
    // A nonzero answer covers both a generator that failed and python3 not starting at all.
    if (QProcess::execute(u"python3"_s,
            { QStringLiteral(SETLISTRY_LIBRARY_GENERATOR), u"--tracks"_s, QString::number(tracks), u"--playlists"_s,
                QString::number(playlists), u"--out"_s, library })
        != 0) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }
    const XMLAccessor accessor(library);
    ExportAll::Request request;
    request.outputDir = work.filePath(u"out"_s);
    const SettingsValues values(
        QVariantMap { { u"FieldOrder"_s, QStringList { u"Name"_s, u"Artist"_s, u"Album"_s, u"Time"_s } } });
    // An unknown name ends the bench with status 1 before either run writes anything.
    for (const QString &name : formats.split(u',')) {
        const ExportFormat *format = ExportFormat::forCommandLineName(name);
        if (!format) {
            std::fprintf(stderr, "no format %s\n", qPrintable(name));
            return 1;
        }
        request.runs.append(ExportAll::runFor(*format, values, Words()));
    }
    // The generated library has songs without a file in every playlist: their lines are counted, not shown.
    qsizetype lines = 0;
    // One counter serves both runs, so the printed total is their sum.
    const auto say = [&lines](const QString &) { ++lines; };

    std::printf("bench_sync: --all --format %s of %d tracks, %d playlists\n", qPrintable(formats), tracks, playlists);
    QElapsedTimer timer;
    timer.start();
    const ExportAll::Outcome first = ExportAll::run(accessor, request, say);
    const double firstSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Taken after the first run, so only what the second run changes differs from these.
    const QMap<QString, Stamp> before = stamps(request.outputDir);
    timer.restart();
    const ExportAll::Outcome second = ExportAll::run(accessor, request, say);
    const double secondSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QMap<QString, Stamp> after = stamps(request.outputDir);

    qsizetype touched = 0;
    // A path that is new in the second run looks up a default Stamp and counts as touched; files
    // that disappeared are caught by the size check below.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        touched += before.value(it.key()) == it.value() ? 0 : 1;
    std::printf("  first run (empty folder)     %8.3f s   %s\n", firstSeconds, qPrintable(first.summary()));
    std::printf("  second run (nothing changed) %8.3f s   %s\n", secondSeconds, qPrintable(second.summary()));
    std::printf("  lines said by both runs: %lld (songs without a file)\n", static_cast<long long>(lines));
    // For example, 2.0 s then 0.5 s prints 0.250.
    std::printf("  second/first                 %8.3f\n", secondSeconds / firstSeconds);
    std::printf("  second run wrote %lld bytes; files whose inode or time changed: %lld of %lld\n",
        static_cast<long long>(second.bytesWritten), static_cast<long long>(touched),
        static_cast<long long>(after.size()));
    // Equal counts catch files the second run removed, which the loop over after cannot see.
    const bool met = first.ok && second.ok && second.bytesWritten == 0 && touched == 0 && before.size() == after.size()
        && secondSeconds <= firstSeconds;
    std::printf("  goal (0 bytes, no file touched, second <= first): %s\n", met ? "met" : "NOT met");
    // The exit status lets a script test the goal without reading the output.
    return met ? 0 : 1;
}
