// The window with a large library: the longest stall of its event loop while the library loads and while the
// master playlist exports as song-based HTML pages, and the window's export against the command-line
// exporter's for the same playlist and settings, measured in the same run.
//
//     bench_gui [--library FILE | --tracks N] [--repeat R]
//
// Without --library a library of N tracks (default 200000) is generated with bench/generate_library.py. Runs
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchSupport.h"
#include "cli/ExportCommand.h"
#include "core/flow/ExportFlow.h"
#include "core/flow/ExportFormat.h"
#include "core/library/XMLAccessor.h"
#include "core/settings/Preferences.h"
#include "gui/SLController.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The longest time the event loop went without running a timer that asks to run every millisecond: from the
// start to the first tick, between ticks, and from the last tick to the stop.
class StallMonitor
{
public:
    StallMonitor()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_timer.start(1);
    }
    // Answers the longest stall, in milliseconds.
    double stop()
    {
        tick();
        m_timer.stop();
        return double(m_worst) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_worst = std::max(m_worst, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Runs the event loop until the window's worker has opened the library or written the export it was asked for,
// as a user waits for the busy cursor to go.
void waitWhileBusy(const SLController &controller)
{
    while (controller.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Run
{
    double seconds;
    double stallMs;
};

// The median time and the worst stall of `repeat` runs.
Run measure(int repeat, const std::function<void()> &work)
{
    std::vector<double> times;
    double worstStall = 0;
    StallMonitor monitor;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        monitor.start();
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        worstStall = std::max(worstStall, monitor.stop());
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], worstStall };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString libraryPath;
    int tracks = 200000;
    int repeat = 3;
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
        libraryPath = dir.filePath(u"library.xml"_s);
        if (!BenchSupport::generateLibrary(libraryPath, tracks))
            return 1;
    }

    // The settings both exporters read: 5,000 songs per page (a page set of 40 pages at 200,000 songs), the rest
    // default.
    const QString settingsPath = dir.filePath(u"settings.json"_s);
    BenchSupport::CoreGlobals globals(settingsPath);
    SLController::initialize();
    globals.store.setInteger(5000, QString(Preferences::prHTMLMaxSongsPerFile));

    QElapsedTimer started;
    started.start();
    auto controller = std::make_unique<SLController>(nullptr, libraryPath);
    waitWhileBusy(*controller);
    const double startSeconds = double(started.nsecsElapsed()) / 1e9;
    QComboBox *const playlists = controller->findChild<QComboBox *>(u"playlistPopUp"_s);
    const int master = playlists->findData(u"Library"_s, Qt::UserRole + 1);
    if (master < 0) {
        std::fprintf(stderr, "the library has no playlist \"Library\"\n");
        return 1;
    }

    const Run load = measure(repeat, [&] {
        controller->openLibrary(libraryPath);
        waitWhileBusy(*controller);
    });

    playlists->setCurrentIndex(master);
    controller->findChild<QTabWidget *>(u"mainTabView"_s)->setCurrentIndex(ExportFlow::HTMLTab);
    // Every run writes its pages into an empty folder of its own: a further page that exists already would stop
    // the export before it wrote anything.
    int folders = 0;
    const auto emptyFolder = [&] {
        const QString folder = dir.filePath(u"out"_s + QString::number(++folders));
        QDir().mkpath(folder);
        return folder;
    };
    const auto pageSetIn = [](const QString &folder) -> QString { return folder + u"/Library.html"_s; };

    // The window's export, the command line's steps and the whole command line in turns, so that a change in
    // the load of a shared machine falls on all three alike.
    const XMLAccessor library(libraryPath);
    const ExportFormat *html = ExportFormat::forCommandLineName(u"html");
    const ExportSettings cliSettings = ExportSettings::read(globals.store, Words(Localization::table()));
    std::vector<double> windowTimes, cliTimes, cliInAllTimes;
    double windowStall = 0;
    StallMonitor monitor;
    for (int i = 0; i < repeat; ++i) {
        const QString windowOut = pageSetIn(emptyFolder());
        monitor.start();
        windowTimes.push_back(BenchSupport::times(1, [&] {
            controller->savePanelDidEnd(windowOut);
            waitWhileBusy(*controller);
        }).front());
        windowStall = std::max(windowStall, monitor.stop());

        // The command-line exporter's own steps after reading: building the playlist and writing it.
        const QString cliOut = pageSetIn(emptyFolder());
        cliTimes.push_back(BenchSupport::times(1, [&] {
            html->save(cliOut, *library.getPlaylist(u"Library"_s), cliSettings);
        }).front());

        const QString cliInAllOut = pageSetIn(emptyFolder());
        cliInAllTimes.push_back(BenchSupport::times(1, [&] {
            ExportCommand::run(QStringList { u"setlistry-export"_s, u"--library"_s, libraryPath, u"--settings"_s,
                settingsPath, u"--playlist"_s, u"Library"_s, u"--format"_s, u"html"_s, u"--output"_s, cliInAllOut });
        }).front());
    }
    const Run windowExport { BenchSupport::median(windowTimes), windowStall };
    const Run cliExport { BenchSupport::median(cliTimes), 0 };
    const Run cliInAll { BenchSupport::median(cliInAllTimes), 0 };
    const int pages = int(QDir(dir.filePath(u"out1"_s)).entryList(QDir::Files).size());

    std::printf("bench_gui: %lld songs in the library, median of %d runs; stalls are the longest of all runs\n",
        static_cast<long long>(library.songCount()), repeat);
    std::printf("  the window's export wrote %d pages of 5,000 songs each\n", pages);
    std::printf("  %-52s %8.3f s\n", "window start, library read, controls loaded", startSeconds);
    std::printf(
        "  %-52s %8.3f s   longest stall %6.1f ms\n", "library load in the window (Open)", load.seconds, load.stallMs);
    std::printf("  %-52s %8.3f s   longest stall %6.1f ms\n", "HTML export in the window", windowExport.seconds,
        windowExport.stallMs);
    std::printf(
        "  %-52s %8.3f s   1.000 x baseline\n", "baseline: HTML export by the command line's steps", cliExport.seconds);
    std::printf("  %-52s %8.3f s   %5.3f x baseline\n", "HTML export in the window", windowExport.seconds,
        windowExport.seconds / cliExport.seconds);
    std::printf("  %-52s %8.3f s   %5.3f x baseline\n", "setlistry-export in all (reading included)", cliInAll.seconds,
        cliInAll.seconds / cliExport.seconds);
    controller.reset();
    return 0;
}
