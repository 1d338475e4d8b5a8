#include "LibraryLocation.h"

#include "core/library/XMLAccessor.h"
#include "core/platform/FileManager.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/platform/UserInteraction.h"
#include "core/settings/Preferences.h"

using namespace Qt::StringLiterals;

namespace LibraryLocation {

namespace {

const QString musicFolder = u"~/Music/iTunes/"_s;
const QString documentsFolder = u"~/Documents/iTunes/"_s;

QStringList placesIn(const QString &folder)
{
    QStringList places;
    for (const QString &name : XMLAccessor::libraryFileNames())
        places.append(PathUtils::stringByStandardizingPath(folder + name));
    return places;
}

QString text(QLatin1StringView key)
{
    return Localization::localizedString(key);
}

void noteRecentLibrary(UserDefaults &store, const QString &path)
{
    QStringList recent = recentLibraries(store);
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > maxRecentLibraries)
        recent.removeLast();
    store.setObject(recent, QString(Preferences::prRecentLibraries));
}

} // namespace

QString musicCandidate()
{
    return placesIn(musicFolder).first();
}

QString documentsCandidate()
{
    return placesIn(documentsFolder).first();
}

std::optional<QString> findAutomatically(const UserDefaults &store)
{
    // The stored path is taken literally: "~/Music/iTunes" as first registered names no file.
    const QString stored = store.stringForKey(QString(Preferences::prMusicDataFolder));
    if (FileManager::fileExistsAtPath(stored))
        return stored;
    for (const QString &folder : { musicFolder, documentsFolder }) {
        for (const QString &candidate : placesIn(folder)) {
            if (FileManager::fileExistsAtPath(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

QString findManually(UserInteraction &interaction)
{
    const QString title = text("DataNotFoundErrorTitle"_L1);
    UserInteraction::OpenFileRequest request;
    request.title = text("ChooseLibraryTitle"_L1);
    request.startFolder = PathUtils::homeDirectory();
    request.nameFilters = { text("LibraryFileFilter"_L1), text("AllFilesFilter"_L1) };
    request.folderMarkers = XMLAccessor::libraryFileNames();
    // Without a library there is nothing to work with: the alert comes back until one is chosen or the user
    // quits.
    for (;;) {
        const auto answer = interaction.runCriticalAlert(
            title, text("DataNotFoundErrorText1"_L1), text("FindButtonText"_L1), text("QuitButtonText"_L1));
        if (answer == UserInteraction::AlertButton::Alternate) {
            interaction.terminate();
            return QString();
        }
        const std::optional<QString> chosen = interaction.chooseFileToOpen(request);
        if (!chosen)
            continue;
        if (const auto path = XMLAccessor::libraryFileIn(*chosen))
            return *path;
        interaction.runCriticalAlert(title, text("DataNotFoundErrorText2"_L1), text("OKButtonText"_L1));
    }
}

QString locate(XMLAccessor &library, UserDefaults &store, UserInteraction &interaction)
{
    QString kept = library.dataFilePath();
    if (!kept.isEmpty() && FileManager::fileExistsAtPath(kept))
        return kept;

    QString found;
    if (const auto automatic = findAutomatically(store))
        found = *automatic;
    else
        found = findManually(interaction);
    // Ending the application during the search leaves every stored setting as it was.
    if (interaction.isTerminating())
        return QString();

    library.setDataFilePath(found);
    store.setObject(found, QString(Preferences::prMusicDataFolder));
    return found;
}

void reload(XMLAccessor &library, UserDefaults &store, UserInteraction &interaction)
{
    // Let go before the search, which may wait on the user for a while, and so gone too when they quit.
    library.close();
    locate(library, store, interaction);
    if (interaction.isTerminating())
        return;
    library.reload();
}

bool open(XMLAccessor &library, const QString &fileOrFolder, UserDefaults &store)
{
    const QString previous = library.hasDocument() ? library.dataFilePath() : QString();
    if (!library.open(fileOrFolder))
        return false;
    rememberOpened(store, previous, library.dataFilePath());
    return true;
}

void rememberOpened(UserDefaults &store, const QString &replaced, const QString &opened)
{
    // Only what the user opened is remembered, and with it the library it replaced, so that the way back is
    // in the menu too; a start that merely found the usual library writes nothing but its path.
    const UserDefaults::Group group(store);
    if (!replaced.isEmpty())
        noteRecentLibrary(store, replaced);
    store.setObject(opened, QString(Preferences::prMusicDataFolder));
    noteRecentLibrary(store, opened);
}

QStringList recentLibraries(const UserDefaults &store)
{
    return store.stringListForKey(QString(Preferences::prRecentLibraries));
}

} // namespace LibraryLocation
