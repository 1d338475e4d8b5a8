#include "PlayerPlaylist.h"

#include "Common.h"
#include "PlayerPlaylistPaths.h"
#include "core/fast/Parallel.h"
#include "core/fast/Prefetch.h"
#include "core/fast/ShortCopy.h"
#include "core/text/kwStringMethods.h"

#include <QFileInfo>
#include <QStringList>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Options = PlayerPlaylistOptions;
using Paths = PlayerPlaylistPaths;
using Found = Paths::Found;

constexpr char16_t crlf[] = { u'\r', u'\n' };

// Copies `text` to `out` and returns the position after it.
char16_t *put(char16_t *out, QStringView text)
{
    return ShortCopy::chars(out, text);
}

// Writes `value` in decimal, as kwStringMethods::intAsString does, at most 11 characters.
char16_t *putDecimal(char16_t *out, int value)
{
    return put(out, kwStringMethods::Decimal(value).view());
}

// The most an entry with these values and a path of `pathSize` takes: "#EXTINF:", a number of at most 11
// characters, ",", the artist and " - ", the name, the path, two line ends.
qsizetype longestEntryOf(QStringView artist, QStringView name, qsizetype pathSize, QStringView eol)
{
    return 8 + 11 + 1 + artist.size() + 3 + name.size() + pathSize + 2 * eol.size();
}

// The records and their texts lie all over the heap, and the loop that writes the entries waits on memory more
// than it computes: a song's texts can only be asked for once its record is there. So the loop asks for the
// record of a song twice this far ahead, and for the texts of the song this far ahead, and finds both at hand.
constexpr qsizetype lookAhead = 8;

void askForRecord(const Song &song)
{
    prefetch(&song.getArtist());
    prefetch(&song.getLocation());
}

void askForTexts(const Song &song)
{
    // Within the text: a pointer past its end is not one the language lets us make.
    const QString &location = song.getLocation();
    for (qsizetype at = 0; at < location.size(); at += 32)
        prefetch(location.constData() + at);
    prefetch(song.getName().constData());
    prefetch(song.getArtist().constData());
}

// Counts what becomes of a song in `counts`; whether it is written.
bool counted(Paths::Outcome outcome, PlayerPlaylistReport &counts)
{
    switch (outcome) {
    case Paths::Outcome::WithoutFile:
        ++counts.skippedWithoutFile;
        return false;
    case Paths::Outcome::Stream:
        ++counts.skippedStreams;
        return false;
    case Paths::Outcome::OutsideMappings:
        ++counts.skippedOutsideMappings;
        return false;
    case Paths::Outcome::Written:
        break;
    }
    ++counts.written;
    return true;
}

// The text of a player playlist as it is made. The entries are copied straight into it, and it is sized ahead of
// them and grows only when an entry does not fit: its size is `m_text.size()`, what is written ends at `m_at`.
class EntryWriter
{
public:
    EntryWriter(const Options &options, const Paths &paths)
        : m_paths(paths)
        , m_form(options.normalization)
        , m_limit(Paths::firstChangeable(options.normalization))
        , m_eol(options.lineEnd == Options::LineEnd::CRLF ? QStringView(crlf, 2) : QStringView(crlf + 1, 1))
    {
    }

    // "#EXTM3U" and the playlist's name, with room for `songs` usual entries after them.
    void header(const QString &name, qsizetype songs)
    {
        m_text += "#EXTM3U"_L1;
        m_text += m_eol;
        m_text += "#PLAYLIST:"_L1;
        Paths::appendWritten(m_text, name, m_form);
        m_text += m_eol;
        m_at = m_text.size();
        m_text.resize(m_at + songs * 128);
    }

    // The common entry in one pass: the values and the path are copied in one piece each, and checked as they
    // are copied for what would need more than a copy. False when the path needs the general way.
    bool appendInPlace(const Song &song, const Paths::Route &route)
    {
        const QString &artist = song.getArtist();
        const QString &name = song.getName();
        char16_t *out = room(longestEntryOf(artist, name, Paths::longestPath(route), m_eol));
        const char16_t *const begin = out;
        out = putStart(out, song);
        Found artistFound = 0;
        if (!artist.isEmpty()) {
            artistFound = Paths::copyChecked(out, artist, m_limit);
            out = put(out + artist.size(), u" - ");
        }
        const Found nameFound = Paths::copyChecked(out, name, m_limit);
        out = put(out + name.size(), m_eol);
        const char16_t *const pathBegin = out;
        Found pathFound = 0;
        out = m_paths.copyPath(out, route, pathFound);
        const QStringView pathWritten(pathBegin, out - pathBegin);
        out = put(out, m_eol);
        if (!(artistFound | nameFound | pathFound) && !route.startChanges) {
            m_at += out - begin;
            return true;
        }
        if (pathFound & Paths::EmptyComponent)
            return false; // whatever was copied is written over
        // A value that may change: most such values are already in the form, and stand as copied.
        const bool artistChanges = Paths::changes(artistFound, artist, m_form);
        const bool nameChanges = Paths::changes(nameFound, name, m_form);
        const bool pathChanges = m_paths.pathChanges(pathFound, route);
        if (!artistChanges && !nameChanges && !pathChanges) {
            m_at += out - begin;
            return true;
        }
        // Written again with the values in their written form; the path as put together above.
        appendAgain(song, artistChanges ? Paths::written(artist, m_form) : artist,
            nameChanges ? Paths::written(name, m_form) : name,
            pathChanges ? Paths::written(pathWritten.toString(), m_form) : pathWritten.toString());
        return true;
    }

    // An entry whose path was made the general way.
    void appendGeneral(const Song &song, const QString &path)
    {
        m_entry.resize(0);
        m_entry += "#EXTINF:"_L1 % kwStringMethods::intAsString(song.getTime()) % u',';
        if (!song.getArtist().isEmpty()) {
            Paths::appendWritten(m_entry, song.getArtist(), m_form);
            m_entry += " - "_L1;
        }
        Paths::appendWritten(m_entry, song.getName(), m_form);
        m_entry += m_eol % path % m_eol;
        put(room(m_entry.size()), m_entry);
        m_at += m_entry.size();
    }

    QString finish()
    {
        m_text.resize(m_at);
        return std::move(m_text);
    }

private:
    char16_t *room(qsizetype needed)
    {
        if (m_at + needed > m_text.size())
            m_text.resize(qMax(m_at + needed, m_text.size() + m_text.size() / 2));
        return reinterpret_cast<char16_t *>(m_text.data()) + m_at;
    }

    // "#EXTINF:", the song's seconds and ",".
    static char16_t *putStart(char16_t *out, const Song &song)
    {
        out = put(out, u"#EXTINF:");
        out = putDecimal(out, song.getTime());
        *out++ = u',';
        return out;
    }

    void appendAgain(const Song &song, const QString &artist, const QString &name, const QString &path)
    {
        char16_t *out = room(longestEntryOf(artist, name, path.size(), m_eol));
        const char16_t *const begin = out;
        out = putStart(out, song);
        if (!song.getArtist().isEmpty()) {
            out = put(out, artist);
            out = put(out, u" - ");
        }
        out = put(out, name);
        out = put(out, m_eol);
        out = put(out, path);
        out = put(out, m_eol);
        m_at += out - begin;
    }

    const Paths &m_paths;
    const Options::Normalization m_form;
    const char16_t m_limit;
    const QStringView m_eol;
    QString m_text;
    qsizetype m_at = 0;
    QString m_entry; // refilled for each entry made the general way
};

// The playlist with every song looked for by `finder`. Kept apart from the loop without one, which is tuned for
// speed; here the finder's disk lookups outweigh any copying.
// Each song's finding is kept only when `findings` (a report is asked for).
QString makeTextFinding(const Playlist &playlist, const Options &options, PlayerPlaylistReport &counts,
    const SongFinder &finder, bool findings)
{
    using Rung = FoundSong::Rung;
    counts.usedFinder = true;
    const Paths paths(options);
    // A file found on the disk is the truth about its name: no rule moves it and no Unicode form changes it.
    Options foundOptions = options;
    foundOptions.mappings.clear();
    foundOptions.normalization = Options::Normalization::AsIs;
    const Paths foundPaths(foundOptions);
    const SongList songs = playlist.getSongs();
    EntryWriter writer(options, paths);
    writer.header(playlist.getName(), songs.size());
    if (findings)
        counts.findings.reserve(songs.size());
    // The songs are looked for first, on two threads for a long playlist (a finder may be asked from several at
    // once), and written after in their order.
    std::vector<FoundSong> founds(std::size_t(songs.size()));
    const auto findSongs = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            founds[std::size_t(i)] = finder.find(*songs.at(i));
    };
    const qsizetype half = songs.size() / 2;
    Parallel::run(
        Parallel::policy().twoProcessors && songs.size() >= 2000, [&] { findSongs(half, songs.size()); },
        [&] { findSongs(0, half); });
    QString path;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const Song &song = *songs.at(i);
        ++counts.songs;
        FoundSong found = std::move(founds[std::size_t(i)]);
        PlayerPlaylistFinding finding { song.getTrackId(), song.getLocation(), found.rung, QString(),
            std::move(found.candidates) };
        ++counts.foundBy[int(found.rung)];
        switch (found.rung) {
        case Rung::Mapped:
        case Rung::Stream:
        case Rung::NoFile:
            if (counted(paths.fastPath(song.getLocation(), path), counts)) {
                writer.appendGeneral(song, path);
                finding.written = path;
            }
            break;
        case Rung::Folded:
        case Rung::Tail:
        case Rung::Tags:
            if (counted(foundPaths.plainPath(found.path, path), counts)) {
                writer.appendGeneral(song, path);
                finding.written = path;
            }
            break;
        case Rung::None:
        case Rung::Ambiguous:
            break;
        }
        if (findings)
            counts.findings.append(std::move(finding));
    }
    return writer.finish();
}

} // namespace

QString PlayerPlaylistReport::summary() const
{
    // The command line's line: English words and plain numbers, as scripts read them.
    return summary(Words(), QLocale::c());
}

QString PlayerPlaylistReport::summary(const Words &words, const QLocale &locale) const
{
    // Each piece a whole phrase with its number, so that a language may put the number where it belongs.
    const auto say = [&](QLatin1StringView phrase, int count) {
        return words.text(phrase).replace("%1"_L1, locale.toString(count));
    };
    QString line = words.text(songs == 1 ? "\"%1\": wrote %2 of %3 song"_L1 : "\"%1\": wrote %2 of %3 songs"_L1)
                       .replace("%1"_L1, kwStringMethods::withoutLineBreaks(playlistName))
                       .replace("%2"_L1, locale.toString(written))
                       .replace("%3"_L1, locale.toString(songs));
    const QString comma = words.text(", "_L1);
    QStringList skips;
    if (skippedWithoutFile)
        skips.append(say("%1 without a file"_L1, skippedWithoutFile));
    if (skippedStreams)
        skips.append(say(skippedStreams == 1 ? "%1 stream"_L1 : "%1 streams"_L1, skippedStreams));
    if (skippedOutsideMappings)
        skips.append(say("%1 outside the path mappings"_L1, skippedOutsideMappings));
    if (usedFinder) {
        using Rung = FoundSong::Rung;
        QStringList ways;
        const auto way = [&](Rung rung, QLatin1StringView phrase) {
            if (const int count = foundBy[int(rung)])
                ways.append(say(phrase, count));
        };
        way(Rung::Mapped, "%1 at the mapped path"_L1);
        way(Rung::Folded, "%1 by folded path"_L1);
        way(Rung::Tail, "%1 by path tail"_L1);
        way(Rung::Tags, "%1 by tags"_L1);
        if (!ways.isEmpty())
            line += words.text("; found %1"_L1).replace("%1"_L1, ways.join(comma));
        QStringList missing;
        if (const int count = foundBy[int(Rung::Ambiguous)])
            missing.append(say("%1 ambiguous"_L1, count));
        if (const int count = foundBy[int(Rung::None)])
            missing.append(say("%1 not found"_L1, count));
        if (!missing.isEmpty())
            line += "; "_L1 + missing.join(comma);
    }
    if (!skips.isEmpty())
        line += words.text("; skipped %1"_L1).replace("%1"_L1, skips.join(comma));
    return line;
}

bool PlayerPlaylist::savePlayerPlaylistTo(const QString &path, const Playlist &playlist,
    const PlayerPlaylistOptions &options, PlayerPlaylistReport *report, const SongFinder *finder)
{
    if (options.pathForm == Options::PathForm::Relative && options.playlistDir.isEmpty()) {
        // The playlist sits beside the output file on the target too, so its folder moves like the songs do.
        PlayerPlaylistOptions withFolder = options;
        withFolder.playlistDir = PlayerPlaylistPaths(options).mappedFolder(QFileInfo(path).absolutePath());
        return Common::writeExport(makeText(playlist, withFolder, report, finder), path, Common::Encoding::UTF8);
    }
    return Common::writeExport(makeText(playlist, options, report, finder), path, Common::Encoding::UTF8);
}

QString PlayerPlaylist::makeText(const Playlist &playlist, const PlayerPlaylistOptions &options,
    PlayerPlaylistReport *report, const SongFinder *finder)
{
    PlayerPlaylistReport counts;
    counts.playlistName = playlist.getName();
    if (finder) {
        QString text = makeTextFinding(playlist, options, counts, *finder, report != nullptr);
        if (report)
            *report = std::move(counts);
        return text;
    }
    const Paths paths(options);
    const SongList songs = playlist.getSongs();
    EntryWriter writer(options, paths);
    writer.header(playlist.getName(), songs.size());
    // Made once and refilled for every song, so that the loop allocates next to nothing.
    Paths::Route route;
    QString path;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const Song &song = *songs[i];
        ++counts.songs;
        if (i + 2 * lookAhead < songs.size())
            askForRecord(*songs[i + 2 * lookAhead]);
        if (i + lookAhead < songs.size())
            askForTexts(*songs[i + lookAhead]);
        paths.route(song.getLocation(), route);
        if (!counted(route.outcome, counts))
            continue;
        if (route.inPlace && writer.appendInPlace(song, route))
            continue;
        paths.generalPath(song.getLocation(), route, path);
        writer.appendGeneral(song, path);
    }
    if (report)
        *report = counts;
    return writer.finish();
}
