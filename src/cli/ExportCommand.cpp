#include "ExportCommand.h"

#include "CliInteraction.h"
#include "CopyCommand.h"
#include "WatchCommand.h"
#include "core/export/PlayerPlaylistSettings.h"
#include "core/flow/ExportAll.h"
#include "core/flow/ExportFlow.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/ExportSettings.h"
#include "core/flow/LibraryLocation.h"
#include "core/flow/MusicFolders.h"
#include "core/flow/PlaylistTree.h"
#include "core/html/HTML.h"
#include "core/html/HTMLLinks.h"
#include "core/html/HTMLPage.h"
#include "core/html/HTMLPageStyle.h"
#include "core/html/SiteIndex.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/FileManager.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "core/settings/ScopedCoreGlobals.h"
#include "core/settings/SettingsValues.h"
#include "core/text/kwStringMethods.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ExportCommand {

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "setlistry-export: %s\n", text.toUtf8().constData());
}

QString absolutePath(const QString &path)
{
    return QFileInfo(PathUtils::stringByStandardizingPath(path)).absoluteFilePath();
}

QString wantedKind(Preferences::Kind kind)
{
    switch (kind) {
    case Preferences::Kind::String:
        return u"a string"_s;
    case Preferences::Kind::Boolean:
        return u"true or false"_s;
    case Preferences::Kind::Integer:
        return u"an integer"_s;
    case Preferences::Kind::StringArray:
        return u"a JSON array of strings"_s;
    }
    return QString();
}

bool isArrayOfStrings(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return false;
    const QJsonArray items = doc.array();
    return std::all_of(items.begin(), items.end(), [](const QJsonValue &item) { return item.isString(); });
}

// Reads the settings file's values into `values`; the file need not exist.
int readSettings(const QString &settingsFile, QVariantMap &values)
{
    if (!QFileInfo(settingsFile).isFile())
        return Success;
    QFile file(settingsFile);
    if (!file.open(QIODevice::ReadOnly) || !UserDefaults::parseJson(file.readAll(), &values)) {
        printError(u"cannot read the settings file "_s + settingsFile);
        return Failure;
    }
    return Success;
}

std::optional<QString> findLibrary(const ExportOptions &options, const UserDefaults &store)
{
    if (options.libraryPath) {
        if (!FileManager::fileExistsAtPath(*options.libraryPath)) {
            printError(u"no library file "_s + *options.libraryPath);
            return std::nullopt;
        }
        return options.libraryPath;
    }
    auto found = LibraryLocation::findAutomatically(store);
    if (!found)
        printError(u"no iTunes library found in ~/Music/iTunes or ~/Documents/iTunes; "
                   "name one with --library FILE"_s);
    return found;
}

// The pages use the default in place of a colour setting that is not one; said once per run, not per page.
void warnOfColoursNotUsed(const SettingsValues &values)
{
    for (const QLatin1StringView key : { Preferences::prHTMLBGColor, Preferences::prHTMLTextColor,
             Preferences::prHTMLOddColor, Preferences::prHTMLEvenColor }) {
        const QString value = values.string(key);
        if (!HTMLPage::isColour(value))
            printError(key + u" \""_s + value + u"\" is not a colour; the default "_s + HTMLPage::colourFor(value, key)
                + u" is used"_s);
    }
}

// One name a line: a line break inside a name would read as two playlists.
QByteArray playlistLines(const XMLAccessor &library)
{
    QByteArray out;
    for (QString name : library.getPlaylistNames()) {
        name.replace(u'\r', u' ').replace(u'\n', u' ');
        out += name.toUtf8() + '\n';
    }
    return out;
}

QByteArray playlistsAsJson(const XMLAccessor &library)
{
    const auto orNull = [](const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); };
    QJsonArray array;
    qsizetype index = 0;
    for (const XMLAccessor::PlaylistSummary &playlist : library.getPlaylistSummaries()) {
        QJsonObject object;
        object.insert(u"name"_s, playlist.name);
        object.insert(u"persistentId"_s, orNull(playlist.persistentId));
        object.insert(u"items"_s, qint64(playlist.items));
        object.insert(u"parentPersistentId"_s, orNull(playlist.parentPersistentId));
        object.insert(u"folder"_s, playlist.folder);
        object.insert(u"builtIn"_s, playlist.builtIn);
        object.insert(u"smart"_s, playlist.smart);
        object.insert(u"index"_s, qint64(index++));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool leakCheckedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool leakCheckedBuild = true;
#else
constexpr bool leakCheckedBuild = false;
#endif
#else
constexpr bool leakCheckedBuild = false;
#endif

// Answers `status`, or ends the process with it when the options ask for that: output flushed, files already
// closed, and the library and songs still held left to the system.
int done(const ExportOptions &options, int status)
{
    if (options.endProcessWhenDone) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}

// Says what went wrong as the window's alert would, in one line "Title: text"; then a file that leaves songs
// out says so, so that a skip is never silent (it alone leaves the exit status a success). Answers whether the
// export succeeded.
bool tell(const ExportResult &result, const ExportSettings &settings)
{
    CliInteraction interaction;
    ExportFlow::tellError(result, interaction, settings.words);
    // With music folders, how the songs were found is worth a line even when every song was.
    if (result.leftOutSongs || (settings.songFinder && !result.summary.isEmpty()))
        printError(result.summary);
    return result.succeeded();
}

// Indexes the music folders and makes the finder over them; a terminal sees how far the indexing is.
MusicFolders::Prepared indexMusicFolders(const ExportSettings &settings)
{
    MusicIndex::Progress progress;
    if (isatty(STDERR_FILENO) == 1) {
        progress = [](qsizetype done, qsizetype total) {
            std::fprintf(stderr, "\rsetlistry-export: indexing the music folders: %lld of %lld files",
                static_cast<long long>(done), static_cast<long long>(total));
            std::fflush(stderr);
        };
    }
    MusicFolders::Prepared prepared
        = MusicFolders::prepareFinder(settings.musicFolders, settings.playerPlaylist, progress);
    if (progress && prepared.counts.read)
        std::fputc('\n', stderr);
    return prepared;
}

// Gives `settings` the finder `prepared` made, and tells a terminal what the index skipped. False, with the
// reason printed, when the index cannot be used.
bool useMusicFolders(const MusicFolders::Prepared &prepared, ExportSettings &settings)
{
    const bool terminal = isatty(STDERR_FILENO) == 1;
    if (!prepared.finder) {
        printError(prepared.error);
        return false;
    }
    const MusicIndex::Counts &counts = prepared.counts;
    if (terminal && counts.skipped()) {
        printError(u"music folders: %1 audio files; skipped %2 not audio, %3 unreadable, %4 with broken tags, "
                   "%5 symbolic-link loops"_s.arg(counts.audio)
                       .arg(counts.notAudio)
                       .arg(counts.unreadable)
                       .arg(counts.brokenTags)
                       .arg(counts.linkLoops));
    }
    settings.songFinder = prepared.finder;
    return true;
}

bool writeReport(const QString &file, const FindingLog &log)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(FindingLog::json(log.entries())) < 0) {
        printError(u"cannot write the report "_s + file);
        return false;
    }
    return true;
}

// The player playlist's options of the command line, each the setting it overrides for this run.
struct ChoiceOption
{
    const char *name;
    QLatin1StringView key;
    const char *valueName;
    const char *description;
};

const ChoiceOption choiceOptions[] = {
    { "paths", Preferences::prPPPaths, "FORM", "m3u8: absolute paths, or relative to the playlist folder." },
    { "separator", Preferences::prPPSeparator, "SEP", "m3u8: the path separator: auto, / or \\." },
    { "unicode", Preferences::prPPUnicode, "FORM", "m3u8: the Unicode form of names: nfc, nfd or asis." },
    { "eol", Preferences::prPPLineEnd, "EOL", "m3u8: line ends, lf or crlf." },
    { "streams", Preferences::prPPStreams, "WHAT", "m3u8: skip or include stream addresses." },
    { "extension", Preferences::prPPExtension, "EXT", "m3u8: the file type --all gives the files: m3u8 or m3u." },
    { "target", Preferences::prPPTarget, "PROGRAM",
        "m3u8: write what PROGRAM reads: mpd, navidrome, jellyfin, kodi, vlc, or generic (the options as given)." },
};

// The --all run with the options' formats, said on stderr as it goes, its summary after it.
int exportAll(const XMLAccessor &library, const ExportOptions &options, const QList<ExportAll::FormatRun> &runs)
{
    CliInteraction alerts;
    ExportAll::Request request;
    request.outputDir = absolutePath(options.output);
    request.runs = runs;
    request.flat = options.flat;
    request.dryRun = options.dryRun;
    request.alerts = &alerts;
    const ExportAll::Outcome outcome = ExportAll::run(library, request, printError);
    // After a run that went to the end: one that stopped at an error has said why.
    if (outcome.ok || outcome.blocked > 0)
        printError(outcome.summary());
    return outcome.ok ? Success : Failure;
}

} // namespace

bool isFormat(const QString &format)
{
    return ExportFormat::forCommandLineName(format) != nullptr;
}

std::optional<QVariant> settingValue(const Preferences::Key &key, const QString &valueText)
{
    const QVariant parsed = UserDefaults::valueFromJsonText(valueText);
    switch (key.kind) {
    case Preferences::Kind::String:
        if (parsed.typeId() == QMetaType::QStringList)
            return std::nullopt;
        // A number read as JSON would not keep the text: "1e3" would store 1000, and the colour "123e45" no
        // colour at all. Only a quoted JSON string is unwrapped.
        if (parsed.typeId() == QMetaType::QString && valueText.trimmed().startsWith(u'"'))
            return parsed;
        return QVariant(valueText);
    case Preferences::Kind::Boolean:
        if (parsed.typeId() == QMetaType::Bool)
            return parsed;
        return std::nullopt;
    case Preferences::Kind::Integer:
        if (parsed.typeId() == QMetaType::LongLong)
            return parsed;
        return std::nullopt;
    case Preferences::Kind::StringArray:
        // The store's reading drops items that are not strings; a list given here is wanted whole.
        if (isArrayOfStrings(valueText))
            return parsed;
        return std::nullopt;
    }
    return std::nullopt;
}

// The options that change settings for the run: --settings, --set, and the player playlist's own options,
// which win over a --set of the same key. False after a usage error, which has been printed.
static bool parseSettingOptions(const QCommandLineParser &parser, ExportOptions &options)
{
    options.settingsFile = parser.isSet(u"settings"_s) ? parser.value(u"settings"_s) : UserDefaults::defaultFilePath();
    if (parser.isSet(u"settings"_s) && !QFileInfo(options.settingsFile).isFile()) {
        printError(u"no settings file "_s + options.settingsFile);
        return false;
    }
    for (const QString &assignment : parser.values(u"set"_s)) {
        const qsizetype eq = assignment.indexOf(u'=');
        const QString key = eq < 0 ? assignment : assignment.left(eq);
        const Preferences::Key *known = eq < 0 ? nullptr : Preferences::findKey(key);
        if (!known) {
            printError(u"--set needs KEY=VALUE with a known key: "_s + assignment);
            return false;
        }
        const std::optional<QVariant> value = settingValue(*known, assignment.mid(eq + 1));
        if (!value) {
            printError(u"--set "_s + key + u" wants "_s + wantedKind(known->kind));
            return false;
        }
        options.overrides.append({ key, *value });
    }

    // After --set: an option of its own is the more specific, so it wins over a --set of the same key.
    if (parser.isSet(u"map"_s)) {
        const QStringList entries = parser.values(u"map"_s);
        for (const QString &entry : entries) {
            if (!entry.contains(u'=') || entry.startsWith(u'=')) {
                printError(u"--map needs OLD=NEW with OLD not empty: "_s + entry);
                return false;
            }
        }
        options.overrides.append({ QString(Preferences::prPPMappings), entries });
    }
    if (parser.isSet(u"playlist-dir"_s))
        options.overrides.append({ QString(Preferences::prPPDir), parser.value(u"playlist-dir"_s) });
    if (parser.isSet(u"music-dir"_s)) {
        QStringList folders;
        for (const QString &folder : parser.values(u"music-dir"_s)) {
            if (!QFileInfo(folder).isDir()) {
                printError(u"--music-dir: no folder "_s + folder);
                return false;
            }
            folders.append(absolutePath(folder));
        }
        options.overrides.append({ QString(Preferences::prMusicFolders), folders });
    }
    options.reportFile = parser.value(u"report"_s);
    for (const ChoiceOption &choice : choiceOptions) {
        const QString name = QString::fromLatin1(choice.name);
        if (!parser.isSet(name))
            continue;
        const QString word = parser.value(name);
        if (!PlayerPlaylistSettings::isChoice(choice.key, word)) {
            printError(u"--"_s + name + u" must be "_s + PlayerPlaylistSettings::wordsFor(choice.key));
            return false;
        }
        options.overrides.append({ QString(choice.key), word });
    }
    return true;
}

// --format: one name, or with --all a comma-separated list, written side by side. False after a usage error,
// which has been printed.
static bool parseFormats(const QString &text, bool all, ExportOptions &options)
{
    const QStringList names = text.split(u',');
    if (names.size() > 1 && !all) {
        printError(u"--format takes a list only with --all"_s);
        return false;
    }
    for (const QString &name : names) {
        const ExportFormat *format = ExportFormat::forCommandLineName(name.trimmed());
        if (!format) {
            printError(u"--format must be "_s + ExportFormat::commandLineNames()
                + (all ? u", or a comma-separated list of them"_s : QString()));
            return false;
        }
        if (!options.formats.contains(format))
            options.formats.append(format);
    }
    options.format = options.formats.constFirst();
    return true;
}

// --watch and its --settle. False after a usage error, which has been printed.
static bool parseWatch(const QCommandLineParser &parser, bool all, ExportOptions &options)
{
    options.watch = parser.isSet(u"watch"_s);
    if (options.watch && !all) {
        printError(u"--watch goes with --all"_s);
        return false;
    }
    if (!parser.isSet(u"settle"_s))
        return true;
    bool number = false;
    const int ms = parser.value(u"settle"_s).toInt(&number);
    if (!options.watch || !number || ms < 0) {
        printError(u"--settle needs --watch and a number of milliseconds"_s);
        return false;
    }
    options.settle = std::chrono::milliseconds(ms);
    return true;
}

// --page-style overrides the stored style for the run, as --set HTMLPageStyle would.
static bool parsePageStyle(const QCommandLineParser &parser, ExportOptions &options)
{
    if (!parser.isSet(u"page-style"_s))
        return true;
    const QString word = parser.value(u"page-style"_s);
    if (!HTMLPageStyle::parse(word)) {
        printError(u"--page-style must be classic or modern"_s);
        return false;
    }
    options.overrides.append({ QString(Preferences::prHTMLPageStyle), word });
    return true;
}

// --copy-to with --keep-layout, and --dry-run, which does not go with it. False after a usage error, which has
// been printed.
static bool parseCopyOptions(const QCommandLineParser &parser, bool list, bool all, ExportOptions &options)
{
    const bool copy = parser.isSet(u"copy-to"_s);
    if (parser.isSet(u"keep-layout"_s) && !copy) {
        printError(u"--keep-layout goes with --copy-to"_s);
        return false;
    }
    if (copy) {
        if (list || parser.isSet(u"output"_s) || parser.isSet(u"output-dir"_s) || parser.isSet(u"format"_s)) {
            printError(u"--copy-to goes with --all or --playlist, without --output, --output-dir or --format"_s);
            return false;
        }
        options.copyTo = parser.value(u"copy-to"_s);
        options.keepLayout = parser.isSet(u"keep-layout"_s);
        options.copyNames = parser.values(u"playlist"_s);
        options.copyIds = parser.values(u"playlist-id"_s);
    }
    if (parser.isSet(u"dry-run"_s) && (!all || copy)) {
        printError(u"--dry-run goes with --all, without --copy-to"_s);
        return false;
    }
    return true;
}

std::variant<ExportOptions, int> parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Exports the playlists of an iTunes library as HTML pages, delimited text, M3U, a QuickTime "
        "Streaming Server playlist or a player playlist (extended M3U in UTF-8), with the settings of the Setlistry application."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption libraryOption(
        u"library"_s, u"Read the library FILE instead of searching for it."_s, u"FILE"_s);
    const QCommandLineOption listOption(u"list"_s, u"Print the playlist names, one per line."_s);
    const QCommandLineOption jsonOption(u"json"_s,
        u"With --list: print a JSON array of the playlists (name, persistentId, items, parentPersistentId, "
        "folder, builtIn, smart, index)."_s);
    const QCommandLineOption playlistOption(u"playlist"_s, u"Export the first playlist named NAME."_s, u"NAME"_s);
    const QCommandLineOption playlistIdOption(
        u"playlist-id"_s, u"Export the playlist whose persistent ID is ID."_s, u"ID"_s);
    const QCommandLineOption allOption(u"all"_s,
        u"Export every playlist into --output-dir; a folder playlist becomes a folder of its playlists' files."_s);
    const QCommandLineOption flatOption(
        u"flat"_s, u"With --all: every playlist straight in DIR, folder playlists as files of their own."_s);
    const QCommandLineOption dryRunOption(
        u"dry-run"_s, u"With --all: print what would be written, renamed and removed, and change nothing."_s);
    const QCommandLineOption formatOption(u"format"_s,
        u"Export format: "_s + ExportFormat::commandLineNames()
            + u"; with --all a comma-separated list, the files side by side."_s,
        u"FORMAT"_s);
    const QCommandLineOption pageStyleOption(u"page-style"_s,
        u"HTML: classic pages, or modern ones for phones and screen readers (with --all, a site with an "
        "index)."_s,
        u"STYLE"_s);
    const QCommandLineOption outputOption(u"output"_s, u"The file to write."_s, u"PATH"_s);
    const QCommandLineOption outputDirOption(u"output-dir"_s, u"The folder to write into, with --all."_s, u"DIR"_s);
    const QCommandLineOption albumOption(u"album-based"_s, u"HTML: album blocks instead of a song table."_s);
    const QCommandLineOption settingsOption(u"settings"_s,
        u"Read the settings from FILE (JSON) instead of the "
        "user's settings."_s,
        u"FILE"_s);
    const QCommandLineOption setOption(
        u"set"_s, u"Override one setting for this run; VALUE is JSON or a string."_s, u"KEY=VALUE"_s);
    const QCommandLineOption mapOption(u"map"_s,
        u"m3u8: write paths starting with OLD as starting with NEW; repeatable, the longest match wins."_s,
        u"OLD=NEW"_s);
    const QCommandLineOption playlistDirOption(
        u"playlist-dir"_s, u"m3u8: the folder relative paths start from."_s, u"DIR"_s);
    const QCommandLineOption musicDirOption(u"music-dir"_s,
        u"m3u8: look for the songs' files in the folder DIR (indexed by their tags); repeatable."_s, u"DIR"_s);
    const QCommandLineOption copyToOption(u"copy-to"_s,
        u"With --all, or --playlist and --playlist-id (each repeatable here): copy the songs' files into DIR, "
        "laid out Artist/Album/NN Title, with each playlist beside them (a stick or a phone; names safe for "
        "FAT32)."_s,
        u"DIR"_s);
    const QCommandLineOption keepLayoutOption(
        u"keep-layout"_s, u"With --copy-to: keep each file's path below its music folder."_s);
    const QCommandLineOption reportOption(
        u"report"_s, u"m3u8: write how each song was found to FILE, as JSON."_s, u"FILE"_s);
    parser.addOptions({ libraryOption, listOption, jsonOption, playlistOption, playlistIdOption, allOption, flatOption,
        dryRunOption, formatOption, outputOption, outputDirOption, albumOption, pageStyleOption, settingsOption,
        setOption, mapOption, playlistDirOption, musicDirOption, reportOption, copyToOption, keepLayoutOption });
    const QCommandLineOption watchOption(u"watch"_s,
        u"With --all: keep running, and export again each time the library file changed (until SIGINT or "
        "SIGTERM)."_s);
    const QCommandLineOption settleOption(u"settle"_s,
        u"With --watch: how long the library must be left alone before it is exported again, in "
        "milliseconds (default 1000)."_s,
        u"MS"_s);
    parser.addOptions({ watchOption, settleOption });
    for (const ChoiceOption &choice : choiceOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(choice.name), QString::fromLatin1(choice.description),
            QString::fromLatin1(choice.valueName)));

    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return Usage;
    }
    if (parser.isSet(u"help"_s)) {
        std::fprintf(stdout, "%s", parser.helpText().toUtf8().constData());
        return Success;
    }
    if (parser.isSet(u"version"_s)) {
        std::fprintf(stdout, "%s %s\n", QCoreApplication::applicationName().toUtf8().constData(),
            QCoreApplication::applicationVersion().toUtf8().constData());
        return Success;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError(u"unexpected argument: "_s + parser.positionalArguments().constFirst());
        return Usage;
    }

    ExportOptions options;
    const bool list = parser.isSet(listOption);
    const bool byId = parser.isSet(playlistIdOption);
    const bool one = parser.isSet(playlistOption) || byId;
    const bool all = parser.isSet(allOption);
    // With --copy-to, names and persistent IDs together choose the playlists.
    const int chosenKinds = parser.isSet(copyToOption) ? int(one) : int(parser.isSet(playlistOption)) + int(byId);
    if (int(list) + chosenKinds + int(all) != 1) {
        printError(u"give exactly one of --list, --playlist NAME, --playlist-id ID or --all (see --help)"_s);
        return Usage;
    }
    if (parser.isSet(jsonOption) && !list) {
        printError(u"--json goes with --list"_s);
        return Usage;
    }
    if (!parseCopyOptions(parser, list, all, options))
        return Usage;
    options.json = parser.isSet(jsonOption);
    options.command = list ? ExportOptions::Command::List
        : one              ? ExportOptions::Command::Playlist
                           : ExportOptions::Command::All;
    if (!list && !options.copyTo) {
        if (!parseFormats(parser.value(formatOption), all, options))
            return Usage;
        if (one && !parser.isSet(outputOption)) {
            printError(u"--playlist needs --output PATH"_s);
            return Usage;
        }
        if (all && !parser.isSet(outputDirOption)) {
            printError(u"--all needs --output-dir DIR"_s);
            return Usage;
        }
        options.flat = parser.isSet(flatOption);
        options.dryRun = parser.isSet(dryRunOption);
        options.playlistName = parser.value(playlistOption);
        if (byId)
            options.playlistId = parser.value(playlistIdOption);
        options.output = parser.value(one ? outputOption : outputDirOption);
    }

    if (!parseSettingOptions(parser, options) || !parsePageStyle(parser, options))
        return Usage;

    if (!parseWatch(parser, all, options))
        return Usage;
    if (parser.isSet(libraryOption))
        options.libraryPath = parser.value(libraryOption);
    options.albumBased = parser.isSet(albumOption);
    return options;
}

// The formats of --all, each with the settings of the run and its own short form's setting; the first one
// alone keeps the settings the run was given.
static QList<ExportAll::FormatRun> formatRuns(
    const ExportOptions &options, const QVariantMap &userValues, const ExportSettings &settings)
{
    if (options.command != ExportOptions::Command::All)
        return {};
    QList<ExportAll::FormatRun> runs;
    for (const ExportFormat *format : options.formats) {
        QVariantMap values = userValues;
        if (!format->presetKey.isEmpty())
            values.insert(QString(format->presetKey), QVariant(format->presetValue));
        ExportSettings own = ExportSettings::read(SettingsValues(values), Words(Localization::table()));
        own.html.albumBased = options.albumBased || own.html.albumBased;
        own.songFinder = settings.songFinder;
        own.findingLog = settings.findingLog;
        runs.append({ format, std::move(own) });
    }
    // One format that makes no site is written as it always was, with the run's own settings.
    const bool site = std::any_of(runs.begin(), runs.end(), [](const ExportAll::FormatRun &run) {
        return run.format->writesPageSet && run.settings.html.pageStyle == HTMLOptions::PageStyle::Modern;
    });
    if (runs.size() == 1 && !site)
        runs.first().settings = settings;
    return runs;
}

// The persistent ID of the one playlist `options` chose (named `name`): the ID asked for, or the library's first
// playlist of that name's.
std::optional<QString> chosenPersistentId(const ExportOptions &options, const XMLAccessor &library, const QString &name)
{
    if (options.playlistId)
        return options.playlistId;
    for (const XMLAccessor::PlaylistSummary &summary : library.getPlaylistSummaries()) {
        if (summary.name == name)
            return summary.persistentId;
    }
    return std::nullopt;
}

// A first-time user has stored no fields yet, and a file of empty lines would help nobody: the four fields most
// lists start with stand in, for the sort as well, for this run only.
void withFirstFields(QVariantMap &userValues)
{
    if (!SettingsValues(userValues).stringList(Preferences::prFieldOrder).isEmpty())
        return;
    const QStringList defaults { u"Name"_s, u"Artist"_s, u"Album"_s, u"Time"_s };
    userValues.insert(QString(Preferences::prFieldOrder), defaults);
    userValues.insert(QString(Preferences::prSortOrder), defaults);
}

int run(const ExportOptions &options)
{
    if (options.watch)
        return WatchCommand::run(options);
    // The user's settings are read, never written.
    QVariantMap userValues;
    if (const int status = readSettings(options.settingsFile, userValues); status != Success)
        return status;
    for (const auto &[key, value] : options.overrides)
        userValues.insert(key, value);
    // Before a short form's own setting: each format of a list gets its own.
    const QVariantMap runValues = userValues;
    // After --set: "--format csv" asks for CSV whatever else is stored or given.
    if (options.format && !options.format->presetKey.isEmpty())
        userValues.insert(QString(options.format->presetKey), QVariant(options.format->presetValue));
    withFirstFields(userValues);
    const SettingsValues values(userValues);

    // The library's search still reads the stored data folder through the standard store, and its reading
    // the user interaction: both are installed over the same values.
    UserDefaults store;
    store.setPersistent(false);
    Preferences::registerDefaults(store);
    for (auto it = userValues.cbegin(); it != userValues.cend(); ++it)
        store.setObject(it.value(), it.key());
    CliInteraction interaction;
    const ScopedCoreGlobals globals(store, interaction);

    const std::optional<QString> libraryPath = findLibrary(options, store);
    if (!libraryPath)
        return Usage;

    ExportSettings settings = ExportSettings::read(values, Words(Localization::table()));
    settings.html.albumBased = options.albumBased || settings.html.albumBased;
    // Every format that writes the songs' paths looks for their files (the delimited text writes the library's),
    // and so does a copy. The index does not depend on the library: it is brought up to date while the library
    // is read, which for a warm index hides most of its cost.
    const bool writesPaths = options.copyTo
        || std::any_of(options.formats.begin(), options.formats.end(),
            [](const ExportFormat *format) { return format->id != ExportFormat::Id::DelimitedText; });
    std::future<MusicFolders::Prepared> indexed;
    if (options.command != ExportOptions::Command::List && writesPaths && !settings.musicFolders.isEmpty())
        indexed = std::async(std::launch::async, indexMusicFolders, std::cref(settings));

    // Held so that one playlist's export can let the document go once the playlist is built from it.
    std::optional<XMLAccessor> held;
    const XMLAccessor &library = held.emplace(*libraryPath);
    if (!library.hasDocument()) {
        printError(u"cannot read the library "_s + *libraryPath + u" ("_s + library.readError() + u')');
        return Failure;
    }

    if (options.command == ExportOptions::Command::List) {
        const QByteArray out = options.json ? playlistsAsJson(library) : playlistLines(library);
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return done(options, Success);
    }

    if (std::any_of(options.formats.begin(), options.formats.end(),
            [](const ExportFormat *format) { return format->writesPageSet; }))
        warnOfColoursNotUsed(values);
    // Waited for only where the songs are about to be looked for, so that the index has the longest time to
    // be brought up to date beside the rest.
    const auto musicFoldersReady = [&] { return !indexed.valid() || useMusicFolders(indexed.get(), settings); };
    if (options.copyTo)
        return musicFoldersReady() ? done(options, CopyCommand::run(library, options, settings)) : int(Failure);
    if (!options.reportFile.isEmpty())
        settings.findingLog = std::make_shared<FindingLog>();
    const auto reported = [&](int status) {
        if (settings.findingLog && !writeReport(options.reportFile, *settings.findingLog))
            return int(Failure);
        return status;
    };

    if (options.command == ExportOptions::Command::Playlist) {
        const auto playlist = options.playlistId ? library.getPlaylistByPersistentId(*options.playlistId)
                                                 : library.getPlaylist(options.playlistName);
        if (!playlist) {
            printError(options.playlistId ? u"no playlist with the persistent ID \""_s + *options.playlistId + u"\""_s
                                          : u"no playlist named \""_s + options.playlistName + u"\""_s);
            return Failure;
        }
        if (settings.findingLog)
            settings.persistentId = chosenPersistentId(options, library, playlist->getName());
        // The songs keep copies of their values: the document, most of the memory a large library takes, is
        // no longer needed while the file is made.
        held.reset();
        if (!musicFoldersReady())
            return Failure;
        const bool written = tell(options.format->save(absolutePath(options.output), *playlist, settings), settings);
        return done(options, reported(written ? Success : Failure));
    }

    if (!musicFoldersReady())
        return Failure;
    const QList<ExportAll::FormatRun> runs = formatRuns(options, runValues, settings);
    // A target that reads no subfolder of its playlist folder gets every playlist straight in DIR.
    ExportOptions forAll = options;
    forAll.flat = options.flat
        || (options.format->id == ExportFormat::Id::PlayerPlaylist && PlayerPlaylistSettings::flatFrom(values));
    const int status = exportAll(library, forAll, runs);
    return done(options, reported(status));
}

int run(const QStringList &arguments)
{
    const std::variant<ExportOptions, int> parsed = parseArguments(arguments);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    return run(std::get<ExportOptions>(parsed));
}

int runToEnd(const QStringList &arguments)
{
    std::variant<ExportOptions, int> parsed = parseArguments(arguments);
    ExportOptions *options = std::get_if<ExportOptions>(&parsed);
    if (!options)
        return std::get<int>(parsed);
    options->endProcessWhenDone = !leakCheckedBuild;
    return run(*options);
}

} // namespace ExportCommand
