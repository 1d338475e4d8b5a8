#pragma once

// What every benchmark sets up: a generated library, the core's globals as the front ends set them, and the timing
// of repeated runs.

#include "core/flow/ExportSettings.h"
#include "core/platform/Localization.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/ExportChoices.h"
#include "core/settings/Preferences.h"
#include "core/settings/ScopedCoreGlobals.h"
#include "support/ScriptedInteraction.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace BenchSupport {

// Writes a library of `tracks` tracks to `path` with bench/generate_library.py; false (and a message) when the
// generator fails.
inline bool generateLibrary(const QString &path, int tracks)
{
    const int rc = QProcess::execute(QStringLiteral("python3"),
        { QStringLiteral(SETLISTRY_LIBRARY_GENERATOR), QStringLiteral("--tracks"), QString::number(tracks),
            QStringLiteral("--out"), path });
    if (rc != 0)
        std::fprintf(stderr, "could not generate the library (python3 exit status %d)\n", rc);
    return rc == 0;
}

// A settings store over `settingsFile` (empty: in memory only) with the defaults registered and scripted user
// interaction, installed as the core's globals for the object's lifetime; and export choices, which an export
// gets as part of settings().
class CoreGlobals
{
public:
    explicit CoreGlobals(const QString &settingsFile = QString())
        : store(settingsFile)
    {
        if (settingsFile.isEmpty())
            store.setPersistent(false);
        Preferences::registerDefaults(store);
    }

    // What an export from the window is handed now: the store's values, the choices and the words in use.
    ExportSettings settings() const { return ExportSettings::read(store, choices, Words(Localization::table())); }

    UserDefaults store;
    ScriptedInteraction interaction;
    ExportChoices choices;

private:
    // Declared last: installed once the two exist, put back before they go.
    const ScopedCoreGlobals m_installed { store, interaction };
};

// The times of `repeat` runs of `run`, in seconds, in the order they ran.
inline std::vector<double> times(int repeat, const std::function<void()> &run)
{
    std::vector<double> seconds;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return seconds;
}

// The middle one of `seconds` (of an even number, the mean of the two in the middle): on a shared machine one
// disturbed run moves it less than it moves a mean. 0 for none.
inline double median(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    const size_t mid = seconds.size() / 2;
    return seconds.size() % 2 ? seconds[mid] : (seconds[mid - 1] + seconds[mid]) / 2;
}

// The fastest of `seconds`, the run least disturbed by others. 0 for none.
inline double best(const std::vector<double> &seconds)
{
    return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
}

// The median of `repeat` runs of `run`, in seconds.
inline double medianTime(int repeat, const std::function<void()> &run)
{
    return median(times(repeat, run));
}

// The best of `repeat` runs of `run`, in seconds: on a shared machine, the run least disturbed by others.
inline double bestTime(int repeat, const std::function<void()> &run)
{
    return best(times(repeat, run));
}

// The median of `repeat` runs of each of `runs`, taken in turns (each once, then each again), so that a change
// in the load of a shared machine falls on all of them alike rather than on the one that happened to run then.
inline std::vector<double> medianTimesInTurn(int repeat, const std::vector<std::function<void()>> &runs)
{
    std::vector<std::vector<double>> seconds(runs.size());
    for (int i = 0; i < repeat; ++i) {
        for (size_t r = 0; r < runs.size(); ++r) {
            const std::vector<double> once = times(1, runs[r]);
            seconds[r].push_back(once.front());
        }
    }
    std::vector<double> medians;
    for (const std::vector<double> &each : seconds)
        medians.push_back(median(each));
    return medians;
}

} // namespace BenchSupport
