#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class UserDefaults;
class UserInteraction;
class XMLAccessor;

// Where the library file is, asking the user for it when it cannot be found, and which libraries the user
// opened: the steps around XMLAccessor that read and write the settings and may ask. Each is handed the store
// and the interaction it uses: the command-line exporter passes a store it never writes, tests a store on a
// temporary file and scripted answers.
namespace LibraryLocation {

inline constexpr qsizetype maxRecentLibraries = 5;

// The first place the search looks after the stored path, "~/Music/iTunes/iTunes Music Library.xml", and the
// same name in ~/Documents/iTunes, standardised.
QString musicCandidate();
QString documentsCandidate();

// The automatic search: the stored "iTunes Data Folder" taken literally, then in ~/Music/iTunes and then in
// ~/Documents/iTunes each of XMLAccessor::libraryFileNames(), the older first. Nothing when no library was
// found. Writes nothing.
std::optional<QString> findAutomatically(const UserDefaults &store);
// The manual search: an alert offering a chooser for a file or a folder, again until a library is chosen or
// the user quits. The chosen library file; empty when the user quit, after `interaction` was told to end the
// application.
QString findManually(UserInteraction &interaction);
// The library file to read for `library`: its own path while that file exists; else the automatic search,
// else the manual one. A path a search found becomes the library's path (not read yet) and is stored for the
// next start. Empty, and nothing changed, when the application is ending.
QString locate(XMLAccessor &library, UserDefaults &store, UserInteraction &interaction);
// Drops the document `library` holds, locates the library file and reads it; when the application is ending
// nothing is read. The library's hasDocument() and readError() tell how it went.
void reload(XMLAccessor &library, UserDefaults &store, UserInteraction &interaction);

// Opens `fileOrFolder` as XMLAccessor::open() does and, when it was read, remembers it: stored for the next
// start and first of the recent libraries, with the library it replaced just after it. Answers whether it was
// read; otherwise nothing is stored and the library's readError() says why.
bool open(XMLAccessor &library, const QString &fileOrFolder, UserDefaults &store);
// What open() stores once `opened` was read in place of `replaced` (empty: none), in one write: for a caller
// that reads the file elsewhere, such as on a thread of its own.
void rememberOpened(UserDefaults &store, const QString &replaced, const QString &opened);
// The libraries last opened with open() and the ones they replaced, most recent first, existing or not.
QStringList recentLibraries(const UserDefaults &store);

} // namespace LibraryLocation
