/*
 * Turns durations, song counts, paths and page counts into localized status lines. It finds which
 * export targets were written by stamping each possible target's existence, time and size before
 * an export and comparing the stamps afterwards. Counts use US English digit grouping; the wording
 * comes from Localization keys.
 */
#include "StatusTexts.h"

#include "core/html/HTML.h"
#include "core/html/PageSizes.h"
#include "core/library/Playlist.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace StatusTexts {

namespace {

QString text(QLatin1StringView key)
{
    return Localization::localizedString(key);
}

// Counts read the same whatever the user's locale, like the exports themselves.
QString count(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

QString fromHome(const QString &path)
{
    const QString home = PathUtils::homeDirectory();
    // A home of "/" would turn every absolute path into "~…". The "/" after home keeps "/home/u2"
    // from matching a home of "/home/u".
    if (!home.isEmpty() && home != "/"_L1 && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    // A missing file stamps as size -1 with no time, so a file that appears later always differs
    // from its stamp.
    if (!info.exists())
        return { path, false, {}, -1 };
    return { path, true, info.lastModified(), info.size() };
}

} // namespace

QString duration(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 60)
        return text("DurationSeconds"_L1).arg(seconds);
    // For example, 5640 seconds gives 1 hour and 34 minutes, while 7200 gives 2 hours and 0
    // minutes and so the hours-only text; leftover seconds are dropped.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    if (hours == 0)
        return text("DurationMinutes"_L1).arg(minutes);
    if (minutes == 0)
        return text("DurationHours"_L1).arg(count(hours));
    return text("DurationHoursMinutes"_L1).arg(count(hours)).arg(minutes);
}

QString playlistSummary(const Playlist &playlist)
{
    const SongList songs = playlist.getSongs();
    if (songs.isEmpty())
        return text("NoSongs"_L1);
    qint64 seconds = 0;
    for (const SongPtr &song : songs)
        seconds += song->getTime();
    const QString number = songs.size() == 1 ? text("OneSong"_L1) : text("ManySongs"_L1).arg(count(songs.size()));
    return number + u", "_s + duration(seconds);
}

QString libraryStatus(const QString &path, qsizetype songs)
{
    const QString number = songs == 1 ? text("OneSong"_L1) : text("ManySongs"_L1).arg(count(songs));
    return fromHome(path) + u" \u2014 "_s + number;
}

QString wroteMessage(const QStringList &paths, bool pageSet)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(PathUtils::lastPathComponent(path));
    if (names.isEmpty())
        return QString();
    if (!pageSet || names.size() == 1)
        return text("WroteFiles"_L1).arg(names.join(u", "_s));
    // Several pages name their count as well as their files; a single page reads like a single
    // file.
    return text("WrotePages"_L1).arg(names.size()).arg(names.join(u", "_s));
}

QList<FileStamp> stampExportTargets(const QString &chosenPath, bool pageSet)
{
    const QString path = PathUtils::stringByStandardizingPath(chosenPath);
    QList<FileStamp> stamps;
    for (const QString &page : pageSet ? HTML::pagePaths(path, HTML::maxPageFiles) : QStringList { path })
        stamps.append(stampOf(page));
    return stamps;
}

QStringList writtenSince(const QList<FileStamp> &before)
{
    QStringList written;
    for (const FileStamp &stamp : before) {
        const FileStamp now = stampOf(stamp.path);
        // A target that no longer exists is not reported, even though its stamp changed.
        if (now.exists && now != stamp)
            written.append(stamp.path);
    }
    return written;
}

QString pageEstimate(qint64 items, qint64 perPage, bool approximate)
{
    const int pages = PageSizes::pagesFor(items, perPage);
    // Zero pages means nothing to put on a page, so the pop-up line stays empty.
    if (pages == 0)
        return QString();
    QString estimate = pages == 1 ? text("OnePage"_L1) : text("ManyPages"_L1).arg(count(pages));
    if (approximate)
        estimate = text("ApproximatePages"_L1).arg(estimate);
    // The too-many text wraps everything else, including the approximate mark when there is one.
    if (PageSizes::tooManyPages(items, perPage))
        estimate = text("TooManyPages"_L1).arg(estimate).arg(HTML::maxPageFiles);
    return estimate;
}

} // namespace StatusTexts
