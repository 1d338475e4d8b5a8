// How soon the window can be used after the program starts, on one library: the window is built the way the
// application builds it, with the library named on the command line, and a timer of its own looks at it every
// 5 ms. Prints, in seconds from the start of the process: when the window showed; when it became usable (its
// playlist selector listing the library's playlists and Export enabled); when the selected playlist had been
// read (its summary shown); and the longest time the window did not answer. One start per process: bench/bench_scale.sh
// runs it several times and sets it against --list of the same library.
//
//   bench_window_start LIBRARY

#include "BenchSupport.h"
#include "core/platform/Localization.h"
#include "gui/SLController.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How long this process has run, from the kernel's record of its start (in clock ticks, 10 ms on most
// systems); 0 where that record cannot be read.
double secondsSinceProcessStart()
{
    QFile stat(u"/proc/self/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces; the start time is the
    // 22nd field of the line, the 20th after the name.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return 0;
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = fields.at(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    return std::max(0.0, double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started);
}

} // namespace

int main(int argc, char *argv[])
{
    const double beforeMain = secondsSinceProcessStart();
    QElapsedTimer clock;
    clock.start();
    const auto now = [&] { return beforeMain + double(clock.nsecsElapsed()) / 1e9; };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_window_start LIBRARY\n");
        return 2;
    }
    const QString libraryPath = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    BenchSupport::CoreGlobals globals(dir.filePath(u"settings.json"_s));
    SLController::initialize();

    const QString reading = Localization::localizedString("ReadingPlaylist"_L1);
    double shown = -1, usable = -1, read = -1;
    double lastTick = -1, longestGap = 0;
    QEventLoop untilRead;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double t = now();
        if (lastTick >= 0)
            longestGap = std::max(longestGap, t - lastTick);
        lastTick = t;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const auto *window = qobject_cast<SLController *>(w);
            if (!window)
                continue;
            const auto *playlists = window->findChild<QComboBox *>(u"playlistPopUp"_s);
            const auto *exportButton = window->findChild<QPushButton *>(u"exportButton"_s);
            const auto *summary = window->findChild<QLabel *>(u"playlistSummaryLabel"_s);
            if (shown < 0 && window->isVisible())
                shown = t;
            if (usable < 0 && playlists && playlists->count() > 0 && playlists->isEnabled() && exportButton
                && exportButton->isEnabled())
                usable = t;
            if (read < 0 && usable >= 0 && summary && !summary->text().isEmpty() && summary->text() != reading) {
                read = t;
                untilRead.quit();
            }
        }
    });
    poll.start();
    {
        SLController window(nullptr, libraryPath);
        if (read < 0) {
            QTimer::singleShot(120'000, &untilRead, &QEventLoop::quit);
            untilRead.exec();
        }
        poll.stop();
    }
    if (read < 0) {
        std::fprintf(stderr, "bench_window_start: the selected playlist was not read after two minutes\n");
        return 1;
    }
    std::printf("shown %.3f\nusable %.3f\nread %.3f\nlongest-gap %.3f\n", shown, usable, read, longestGap);
    return 0;
}
