#pragma once

#include "ExportSettings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class UserInteraction;
class XMLAccessor;
struct ExportFormat;

// Every playlist of a library written into one folder (a folder playlist is a folder of what it holds), and
// kept in step with the library from one run to the next. The folder keeps a manifest of the files the runs
// wrote there; a run writes only the files whose bytes change, renames and moves the files of a playlist that
// was renamed or moved, and removes those of a playlist that is gone. A file the manifest does not list, or
// one changed since it was written, is never touched: the outcome names it instead.
//
// Both front ends use it: the command line's --all and the window's Export All.
namespace ExportAll {

// One format of the run, with the settings it is written with.
struct FormatRun
{
    const ExportFormat *format = nullptr;
    ExportSettings settings;
};

struct Request
{
    QString outputDir; // absolute
    QList<FormatRun> runs; // at least one; the first names the files, the others take the same names
    bool flat = false; // every playlist straight in the folder, folder playlists as files of their own
    bool dryRun = false; // tell what would be written, renamed and removed, and change nothing
    // The persistent IDs of the playlists to write; empty: every one. The files of a playlist left out are
    // removed like those of one that is gone.
    QSet<QString> chosen;
    // Where an export's failure goes, as the window's alert would; none: it is said as "Title: text".
    UserInteraction *alerts = nullptr;
};

struct Outcome
{
    bool ok = false; // every chosen playlist written (or, with dryRun, could be)
    qsizetype written = 0; // files whose bytes changed, new ones included
    qsizetype unchanged = 0;
    qsizetype renamed = 0; // renamed or moved
    qsizetype removed = 0;
    qint64 bytesWritten = 0;
    QStringList leftAlone; // files in the way or changed by hand, relative to the folder: never touched
    qsizetype blocked = 0; // chosen playlists not written because a file left alone is where theirs goes
    bool dryRun = false; // the counts are what the run would do
    // "wrote 3 files (12,345 bytes), 397 unchanged, renamed 1, removed 2; left alone: 1"; for a dry run
    // "would write 3 files (12,345 bytes), 397 unchanged, would rename 1, would remove 2".
    QString summary() const;
};

// A line worth telling as it happens: an error, or with dryRun what would be done.
using Say = std::function<void(const QString &line)>;

// The run of `format` with `values` as the settings, the format's own short-form setting set.
FormatRun runFor(const ExportFormat &format, const SettingsValues &values, const Words &words);

Outcome run(const XMLAccessor &library, const Request &request, const Say &say);

} // namespace ExportAll
