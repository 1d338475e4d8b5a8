/*
 * The steps of a main-window export that need no widget, and the mappings between the window's
 * pop-ups and the stored settings. Every tab is resolved through ExportFormat::forTab, which
 * answers null for an index that names no tab, so each step then answers empty, false or nothing.
 * A confirmed save panel first stores the folder (rememberSaveFolder) and then builds the playlist
 * and hands it to the format's exporter through exportBuilt; writeExport does the same without
 * storing anything. playlistItems orders the flat library summaries as a tree for the pop-up,
 * cutting loops of parents, and playlistItemText gives each entry its shown text.
 */
#include "ExportFlow.h"

#include "ExportFormat.h"
#include "core/export/DelimitedTextItems.h"
#include "core/html/PageSizes.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/FileManager.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/ExportChoices.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"
#include "core/text/kwStringMethods.h"

#include <QHash>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace ExportFlow {

QString extensionForTab(int tab, const ExportSettings &settings)
{
    const ExportFormat *format = ExportFormat::forTab(tab);
    return format ? format->fileExtension(settings) : QString();
}

// The settings are read afresh from the standard user defaults on each call, with empty choices
// and words, so the extension follows the stored delimiter and player-playlist extension as they
// are at that moment.
QString extensionForTab(int tab)
{
    // The file type needs neither the field lists nor the words.
    return extensionForTab(
        tab, ExportSettings::read(SettingsValues(UserDefaults::standardUserDefaults()), ExportChoices(), Words()));
}

bool needsFieldSelection(int tab, bool albumBased)
{
    const ExportFormat *format = ExportFormat::forTab(tab);
    return format && format->needsFieldSelection(albumBased);
}

QString proposedFileName(const QString &playlistTitle, int tab)
{
    // A "/" in the name would make the proposed name a path.
    QString name = playlistTitle;
    // Only "/" is replaced: "Rock/Pop" on the HTML tab proposes "Rock-Pop.html". For an index that
    // names no tab the extension is empty and the name ends in ".".
    kwStringMethods::replaceString(u"/"_s, name, u"-"_s);
    return name + u'.' + extensionForTab(tab);
}

QString saveStartFolder()
{
    // The stored folder may be empty or may have been removed since it was stored; in both cases
    // the panel starts in the home folder.
    QString folder = PathUtils::stringByStandardizingPath(Preferences::stringFor(Preferences::prLastSaveDir));
    if (folder.isEmpty() || !FileManager::fileExistsAtPath(folder))
        return PathUtils::homeDirectory();
    return folder;
}

UserInteraction::SavePanelRequest savePanelRequest(const QString &playlistTitle, int tab)
{
    return { saveStartFolder(), proposedFileName(playlistTitle, tab), extensionForTab(tab) };
}

namespace {

// The common end of every export: it returns nullopt and writes nothing when the playlist could
// not be built or the tab names no format. Otherwise the format's save function decides the
// result, and it gets the path standardised.
std::optional<ExportResult> exportBuilt(
    const std::optional<Playlist> &playlist, int tab, const ExportSettings &settings, const QString &chosenPath)
{
    if (!playlist)
        return std::nullopt;

    const ExportFormat *format = ExportFormat::forTab(tab);
    if (!format)
        return std::nullopt;
    return format->save(PathUtils::stringByStandardizingPath(chosenPath), *playlist, settings);
}

} // namespace

void rememberSaveFolder(const QString &chosenPath)
{
    // Stores the folder of the chosen path, e.g. "/Music/Lists" for "/Music/Lists/a.html", under
    // the last-save-folder key, which saveStartFolder() reads back.
    UserDefaults::standardUserDefaults().setObject(
        PathUtils::stringByDeletingLastPathComponent(chosenPath), QString(Preferences::prLastSaveDir));
}

void tellError(const ExportResult &result, UserInteraction &interaction, const Words &words)
{
    if (!result.error)
        return;
    // Only a failed write beeps; every other kind of error gets the alert alone.
    if (result.error->kind == ExportResult::Error::Kind::WriteFailed)
        interaction.beep();
    interaction.runCriticalAlert(result.error->title, result.error->text, words.text("OKButtonText"_L1));
}

std::optional<ExportResult> writeExport(const XMLAccessor &library, qsizetype playlistIndex, int tab,
    const ExportSettings &settings, const QString &chosenPath)
{
    return exportBuilt(library.getPlaylistAt(playlistIndex), tab, settings, chosenPath);
}

std::optional<ExportResult> finishExport(const XMLAccessor &library, const QString &playlistTitle, int tab,
    const ExportSettings &settings, const QString &chosenPath)
{
    // The folder is remembered even when the playlist has gone, so the next panel starts there.
    rememberSaveFolder(chosenPath);
    return exportBuilt(library.getPlaylist(playlistTitle), tab, settings, chosenPath);
}

std::optional<ExportResult> finishExport(const XMLAccessor &library, qsizetype playlistIndex, int tab,
    const ExportSettings &settings, const QString &chosenPath)
{
    rememberSaveFolder(chosenPath);
    return writeExport(library, playlistIndex, tab, settings, chosenPath);
}

QList<PlaylistItem> playlistItems(const QList<XMLAccessor::PlaylistSummary> &summaries)
{
    const qsizetype n = summaries.size();
    // Each persistent ID maps to the first summary that carries it. A later duplicate of the ID is
    // ignored, so children always attach to the first one.
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < n; ++i) {
        if (summaries[i].persistentId && !byId.contains(*summaries[i].persistentId))
            byId.insert(*summaries[i].persistentId, i);
    }
    // The parent of each entry, when it names a folder of the library.
    QList<qsizetype> parentOf(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        const auto &parentId = summaries[i].parentPersistentId;
        // A parent counts only when its ID is in the library and it is a folder; otherwise
        // parentOf stays -1 and the entry is placed at the top.
        if (parentId && byId.contains(*parentId) && summaries[byId.value(*parentId)].folder)
            parentOf[i] = byId.value(*parentId);
    }
    // A loop of parents would hide its members from the tree: the entry of the loop first in the library goes
    // to the top. Each entry is walked through once, so that folders nested thousands deep cost no more than
    // as many side by side.
    enum { Unseen, OnWalk, Placed };
    QList<int> state(n, Unseen);
    QList<qsizetype> walk;
    for (qsizetype i = 0; i < n; ++i) {
        walk.clear();
        qsizetype p = i;
        // Follows parents from i, marking each entry OnWalk, until it reaches the top or an entry
        // already seen. Since every walked entry is then marked Placed, each entry is walked
        // through once over the whole loop.
        for (; p >= 0 && state[p] == Unseen; p = parentOf[p]) {
            state[p] = OnWalk;
            walk.append(p);
        }
        // Stopping on an OnWalk entry means the walk came back to itself. Example: parents 2→5,
        // 5→3, 3→2 give the walk [2, 5, 3] with p = 2. The loop is the part of the walk from p on,
        // and its lowest index, 2, loses its parent, so 2 becomes a top entry with 3 under it and
        // 5 under 3. Stopping on a Placed entry needs no cut, because a placed chain already ends
        // at the top.
        if (p >= 0 && state[p] == OnWalk) {
            const auto loop = std::find(walk.cbegin(), walk.cend(), p);
            parentOf[*std::min_element(loop, walk.cend())] = -1;
        }
        for (qsizetype entry : std::as_const(walk))
            state[entry] = Placed;
    }
    QList<QList<qsizetype>> children(n);
    QList<qsizetype> roots;
    for (qsizetype i = 0; i < n; ++i)
        (parentOf[i] < 0 ? roots : children[parentOf[i]]).append(i);

    QHash<QString, int> seen;
    QList<PlaylistItem> items;
    items.reserve(n);
    // Depth first without recursion: a library may nest folders many thousands deep. Each level of the stack
    // is an entry and how many of its children were visited.
    QList<std::pair<qsizetype, qsizetype>> stack;
    const auto enter = [&](qsizetype i) {
        const QString &name = summaries[i].name;
        // Names are counted across the whole pop-up in the order shown, not per folder: the second
        // "Mix" shown becomes "Mix (2)" wherever it is. The depth is the stack size before the
        // push, which is the number of ancestors.
        const int count = ++seen[name];
        items.append({ count == 1 ? name : name + u" ("_s + QString::number(count) + u')', i, int(stack.size()),
            summaries[i].folder });
        stack.append({ i, 0 });
    };
    for (qsizetype root : roots) {
        enter(root);
        while (!stack.isEmpty()) {
            // This is a reference into the stack. It is safe because visited++ and the child
            // lookup are evaluated as the argument, before enter() appends and may move the
            // stack's storage.
            auto &[entry, visited] = stack.last();
            if (visited == children[entry].size()) {
                stack.removeLast();
                continue;
            }
            enter(children[entry][visited++]);
        }
    }
    return items;
}

QString playlistItemText(const PlaylistItem &item)
{
    // Folders nested thousands deep would give entries of many thousand spaces, which the pop-up lays out and
    // measures one by one: deeper levels keep the last indent and say their depth instead.
    constexpr int indentedLevels = 8;
    // Example: depth 3 gives 12 spaces and the title; depth 12 gives 32 spaces, then "12› " and
    // the title.
    if (item.depth <= indentedLevels)
        return QString(qsizetype(item.depth) * 4, u' ') + item.title;
    return QString(qsizetype(indentedLevels) * 4, u' ') + QString::number(item.depth) + u"\u203a "_s + item.title;
}

QStringList fontSizeTitles()
{
    return { Localization::localizedString("Smaller"_L1), Localization::localizedString("Normal"_L1),
        Localization::localizedString("Larger"_L1) };
}

QString fontSizeTitle(qint64 storedValue)
{
    if (storedValue == 1)
        return Localization::localizedString("Larger"_L1);
    if (storedValue == -1)
        return Localization::localizedString("Smaller"_L1);
    return Localization::localizedString("Normal"_L1);
}

QString fontSizeValue(const QString &selectedTitle)
{
    if (selectedTitle == Localization::localizedString("Larger"_L1))
        return u"1"_s;
    if (selectedTitle == Localization::localizedString("Smaller"_L1))
        return u"-1"_s;
    return u"0"_s;
}

QList<PageSizeItem> pageSizeItems(qint64 playlistItems)
{
    QList<PageSizeItem> items { { Localization::localizedString("Unlimited"_L1), 0 } };
    for (const int size : PageSizes::offeredFor(playlistItems))
        items.append({ QString::number(size), size });
    return items;
}

QList<PageSizeItem> pageSizeItemsFor(qint64 integerRead, const QString &stringRead, qint64 playlistItems)
{
    QList<PageSizeItem> items = pageSizeItems(playlistItems);
    // A stored value that is zero, negative or beyond int adds no item; zero is already
    // "Unlimited".
    if (integerRead <= 0 || integerRead > std::numeric_limits<int>::max())
        return items;
    const int value = int(integerRead);
    for (const PageSizeItem &item : std::as_const(items)) {
        // When an item already matches the stored title or the stored value, the list is left as
        // offered.
        if (item.title == stringRead || item.tag == value)
            return items;
    }
    // The search starts after "Unlimited" at index 0, and the new item goes before the first
    // larger tag. With Unlimited, 10, 25, 50 and a stored 30, the list becomes Unlimited, 10, 25,
    // 30, 50.
    qsizetype at = 1;
    while (at < items.size() && items.at(at).tag < value)
        ++at;
    items.insert(at, { QString::number(value), value });
    return items;
}

qsizetype pageSizeIndex(const QList<PageSizeItem> &items, qint64 integerRead, const QString &stringRead)
{
    // A stored integer of 0 selects "Unlimited" whatever the stored string says.
    if (integerRead == 0)
        return 0;
    // The title is matched before the tag, so the stored string wins when the two disagree.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).title == stringRead)
            return i;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).tag == integerRead)
            return i;
    }
    return 0;
}

QStringList encodingTitles()
{
    QStringList titles;
    for (const DelimitedTextItems::Encoding &item : DelimitedTextItems::encodings())
        titles.append(item.title);
    return titles;
}

QStringList delimiterTitles()
{
    QStringList titles;
    // Stored by their place, so they can speak the user's language.
    for (const DelimitedTextItems::Delimiter &item : DelimitedTextItems::delimiters())
        titles.append(Localization::localizedString(item.title));
    return titles;
}

bool paddingApplies(int delimiterIndex)
{
    return !DelimitedTextItems::delimiterFor(delimiterIndex).csv;
}

int delimiterIndex(qint64 storedValue)
{
    return DelimitedTextItems::delimiterIndex(storedValue);
}

int encodingIndex(const QString &storedTitle)
{
    return DelimitedTextItems::encodingIndex(storedTitle);
}

AlbumBasedStates albumBasedStates(bool albumBased)
{
    // Album-based pages enable only the albums-per-page limit. Song-based pages enable row
    // numbers, duplicate removal and the songs-per-page limit instead.
    return { !albumBased, !albumBased, !albumBased, albumBased };
}

QList<ColorDefault> colorDefaults()
{
    QList<ColorDefault> defaults;
    for (const QLatin1StringView key : { Preferences::prHTMLOddColor, Preferences::prHTMLEvenColor,
             Preferences::prHTMLBGColor, Preferences::prHTMLTextColor })
        defaults.append({ key, Preferences::findKey(key)->defaultText });
    return defaults;
}

} // namespace ExportFlow
