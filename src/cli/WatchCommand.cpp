#include "WatchCommand.h"

#include "ExportCommand.h"
#include "core/flow/LibraryLocation.h"
#include "core/flow/LibraryWatcher.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace WatchCommand {

namespace {

void printLine(const QString &text)
{
    std::fprintf(stderr, "setlistry-export: %s\n", text.toUtf8().constData());
}

// The library the runs read, found once so that every run reads the same file and the watch is on it: the
// one named, else the one the automatic search finds with the user's settings. None when there is none; the
// first run then says so.
std::optional<QString> libraryToWatch(const ExportOptions &options)
{
    if (options.libraryPath)
        return QFileInfo(PathUtils::stringByStandardizingPath(*options.libraryPath)).absoluteFilePath();
    UserDefaults store;
    store.setPersistent(false);
    Preferences::registerDefaults(store);
    QVariantMap values;
    QFile file(options.settingsFile);
    if (file.open(QIODevice::ReadOnly))
        UserDefaults::parseJson(file.readAll(), &values);
    for (const auto &[key, value] : options.overrides)
        values.insert(key, value);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setObject(it.value(), it.key());
    return LibraryLocation::findAutomatically(store);
}

// SIGINT and SIGTERM as a byte in a pipe, read on the event loop: the handler itself does nothing else, so a
// signal in the middle of a run or of the wait ends the watch between runs, with every file complete.
class SignalPipe
{
public:
    SignalPipe()
    {
        if (::pipe2(s_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            s_fds[0] = s_fds[1] = -1;
            return;
        }
        struct sigaction action = {};
        action.sa_handler = &SignalPipe::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~SignalPipe()
    {
        if (s_fds[0] < 0)
            return;
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::close(s_fds[0]);
        ::close(s_fds[1]);
        s_fds[0] = s_fds[1] = -1;
    }
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

    bool ok() const { return s_fds[0] >= 0; }
    int readEnd() const { return s_fds[0]; }
    void drain() const
    {
        char bytes[16];
        while (::read(s_fds[0], bytes, sizeof bytes) > 0) { }
    }

private:
    static void handle(int)
    {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(s_fds[1], &byte, 1);
        errno = saved;
    }

    static inline int s_fds[2] = { -1, -1 };
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

} // namespace

int run(ExportOptions options)
{
    // Each run is a single one, and the runs go on in this process: none may end it.
    options.watch = false;
    options.endProcessWhenDone = false;
    options.libraryPath = libraryToWatch(options);
    const SignalPipe signalPipe;
    if (!signalPipe.ok()) {
        printLine(u"cannot wait for signals: "_s + QString::fromLocal8Bit(std::strerror(errno)));
        return ExportCommand::Failure;
    }

    // Watched before the first run reads the file, so that a change made while it runs is not missed.
    LibraryWatcher watcher;
    if (options.settle)
        watcher.setSettleTime(*options.settle);
    if (options.libraryPath)
        watcher.setFile(*options.libraryPath);
    const int first = ExportCommand::run(options);
    // Without a library, or with options no run can carry out, watching would only repeat the same error; a
    // library half written or a folder not writable yet may be fine at the next change.
    if (!options.libraryPath || first == ExportCommand::Usage)
        return first;

    QEventLoop loop;
    // Each run says what it did in its own summary line, or why it failed.
    watcher.setOnChanged([&options] { ExportCommand::run(options); });
    QSocketNotifier notifier(signalPipe.readEnd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        signalPipe.drain();
        loop.quit();
    });
    printLine(u"watching "_s + *options.libraryPath + u" for changes"_s);
    loop.exec();
    std::fflush(stdout);
    return ExportCommand::Success;
}

} // namespace WatchCommand
