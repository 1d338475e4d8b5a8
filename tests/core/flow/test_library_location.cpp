// Finding the library, asking for it and remembering the ones the user opened.
#include "core/flow/LibraryLocation.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The file name placeLibrary gives every copy; open() on a folder is expected to resolve to this
// name inside it.
const QString libraryName = u"iTunes Music Library.xml"_s;

// Creates the folder with its parents and writes the bytes under libraryName. The default argument
// is read afresh on each call, so each copy holds the sample library. Other bytes, such as "not a
// library", give a file with the right name that cannot be read as a library.
QString placeLibrary(const QString &folder, const QByteArray &bytes = readFileBytes(sampleLibraryPath()))
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + libraryName;
    writeFileBytes(path, bytes);
    return path;
}

// The sample library's playlist names in order; "Downloaded" appears twice, so comparing lists
// checks order and duplicates too.
const QStringList sampleNames = { u"Library"_s, u"Road Trip"_s, u"Jazz Favourites"_s, u"Downloaded"_s, u"Tango Night"_s,
    u"Rock/Pop"_s, u"Chansons & Cafés"_s, u"Downloaded"_s, u"Empty Playlist"_s, u"90s"_s, u"Paths"_s };

// The store and the interaction the steps are handed. They are never installed: the environment's own are,
// and a step that reached for those globals would miss the stored values and scripted answers set here.
struct Search
{
    CoreEnvironment env; // the home folder and the English table
    UserDefaults store { env.path(u"handed-settings.json"_s) };
    ScriptedInteraction ui;

    // The handed store is given the registered defaults, so a key the test never sets reads as its
    // default rather than as nothing.
    Search() { Preferences::registerDefaults(store); }

    // A library the start of the application finds: the search, then the read.
    std::unique_ptr<XMLAccessor> searched()
    {
        // An empty accessor is loaded by reload, which searches (and may alert or ask through ui)
        // and then reads.
        auto library = std::make_unique<XMLAccessor>();
        LibraryLocation::reload(*library, store, ui);
        return library;
    }
    // The key under which a found or chosen library path is kept.
    QString stored() const { return store.stringForKey(QString(Preferences::prMusicDataFolder)); }
    void storePath(const QString &path) { store.setObject(path, QString(Preferences::prMusicDataFolder)); }
    QStringList recent() const { return LibraryLocation::recentLibraries(store); }
};

} // namespace

TEST(LibrarySearch, FixedPlacesMusicFirstAndTheFoundPathIsStored)
{
    Search s;
    const QString music = placeLibrary(s.env.home() + u"/Music/iTunes"_s);
    // A file with the library's name but no library in it; if Documents were searched before
    // Music, this would be the result.
    placeLibrary(s.env.home() + u"/Documents/iTunes"_s, "not a library");

    const auto library = s.searched();
    EXPECT_TRUE(s.ui.alerts.isEmpty());
    EXPECT_EQ(library->dataFilePath(), music);
    EXPECT_EQ(s.stored(), music);
    EXPECT_EQ(library->getPlaylistNames(), sampleNames);
}

TEST(LibrarySearch, StoredPathWinsAndIsTakenLiterally)
{
    Search s;
    // An unreadable file in the Music folder, which the stored path below must beat.
    placeLibrary(s.env.home() + u"/Music/iTunes"_s, "<plist><dict></dict>");
    const QString elsewhere = placeLibrary(s.env.path(u"elsewhere"_s));
    s.storePath(elsewhere);
    EXPECT_EQ(s.searched()->dataFilePath(), elsewhere);

    // Something that exists but is no library: no playlists, no message, the fixed places not tried.
    s.storePath(s.env.home());
    const auto folder = s.searched();
    // A stored folder is kept as the path itself, not resolved to a library inside it as open()
    // and the chooser do.
    EXPECT_EQ(folder->dataFilePath(), s.env.home());
    EXPECT_TRUE(folder->getPlaylistNames().isEmpty());
    EXPECT_FALSE(folder->getPlaylist(u"Library"_s));
    EXPECT_TRUE(s.ui.alerts.isEmpty());

    // "~" is not expanded: the registered default leads on to the fixed places.
    s.storePath(u"~/elsewhere/iTunes Music Library.xml"_s);
    // The unreadable file placed in the Music folder at the start exists, so the fixed search
    // settles on it.
    EXPECT_EQ(s.searched()->dataFilePath(), LibraryLocation::musicCandidate());
}

TEST(LibrarySearch, ExportedLibraryXmlIsFoundAfterTheiTunesNameInEachPlace)
{
    Search s;
    const QString documents = s.env.home() + u"/Documents/iTunes/"_s;
    QDir().mkpath(documents);
    writeFileBytes(documents + u"Library.xml"_s, readFileBytes(sampleLibraryPath()));
    EXPECT_EQ(LibraryLocation::findAutomatically(s.store), documents + u"Library.xml"_s);
    // The older name wins in the same folder, and the Music folder over the Documents folder.
    const QString itunes = placeLibrary(s.env.home() + u"/Documents/iTunes"_s);
    EXPECT_EQ(LibraryLocation::findAutomatically(s.store), itunes);
    // The Documents candidate is the iTunes-named file in Documents/iTunes, the path placed just
    // above.
    EXPECT_EQ(itunes, LibraryLocation::documentsCandidate());
    const QString music = s.env.home() + u"/Music/iTunes/Library.xml"_s;
    QDir().mkpath(s.env.home() + u"/Music/iTunes"_s);
    writeFileBytes(music, readFileBytes(sampleLibraryPath()));
    // The Music folder now holds only Library.xml, yet it wins over the iTunes-named file in
    // Documents: folder order outranks file name order.
    const auto library = s.searched();
    EXPECT_EQ(library->dataFilePath(), music);
    EXPECT_EQ(library->getPlaylistNames(), sampleNames);
}

TEST(LibrarySearch, ManualSearchTakesAFileOfAnyNameOrAFolderHoldingALibrary)
{
    Search s;
    QDir().mkpath(s.env.path(u"exported"_s));
    const QString exported = s.env.path(u"exported/Library.xml"_s);
    writeFileBytes(exported, readFileBytes(sampleLibraryPath()));
    const QString anyName = s.env.path(u"my music.plist"_s);
    writeFileBytes(anyName, readFileBytes(sampleLibraryPath()));
    const QString inFolder = placeLibrary(s.env.path(u"chosen"_s));

    // Each chooser answer and the path it must yield: a folder with the iTunes name, a folder with
    // only Library.xml, and a file of any name taken as it is.
    const struct
    {
        QString answer;
        QString found;
    } cases[] = {
        { s.env.path(u"chosen"_s), inFolder },
        { s.env.path(u"exported"_s), exported },
        { anyName, anyName },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // The stored path is reset every round, because the previous round stored what it found.
        // The scripted UI is shared across rounds, so its records are cleared too.
        s.storePath(u"nowhere"_s);
        auto &ui = s.ui;
        ui.alerts.clear();
        ui.openFileRequests.clear();
        ui.openFileAnswers.push_back(c.answer);

        // No alert answer is scripted, yet the single alert is expected to lead to the chooser.
        const auto library = s.searched();
        ASSERT_EQ(ui.alerts.size(), 1);
        EXPECT_EQ(ui.alerts.first().title, Localization::localizedString(u"DataNotFoundErrorTitle"_s));
        // The button text is compared literally, unlike the title and the Quit button, which come
        // from the localization table.
        EXPECT_EQ(ui.alerts.first().defaultButton, u"Choose Library\u2026"_s);
        EXPECT_EQ(ui.alerts.first().alternateButton, Localization::localizedString(u"QuitButtonText"_s));
        ASSERT_EQ(ui.openFileRequests.size(), 1);
        EXPECT_EQ(ui.openFileRequests.first().startFolder, s.env.home());
        // The chooser is told the library file names, so a folder holding one of them can be
        // accepted as a choice.
        EXPECT_EQ(ui.openFileRequests.first().folderMarkers, XMLAccessor::libraryFileNames());
        EXPECT_FALSE(ui.terminated);
        EXPECT_EQ(library->dataFilePath(), c.found);
        EXPECT_EQ(s.stored(), c.found);
        EXPECT_EQ(library->getPlaylistNames().size(), sampleNames.size());
    }
}

TEST(LibrarySearch, OnlyQuitEndsTheSearchAndItLeavesTheSettingsAlone)
{
    using B = UserInteraction::AlertButton;
    // For the cancel case, no chooser answer is queued, so the chooser request gets no path.
    enum class Way { Quit, CancelChooserThenQuit, FolderWithoutLibraryThenQuit };
    for (Way way : { Way::Quit, Way::CancelChooserThenQuit, Way::FolderWithoutLibraryThenQuit }) {
        SCOPED_TRACE(int(way));
        Search s;
        auto &ui = s.ui;
        if (way == Way::Quit)
            ui.alertAnswers = { B::Alternate };
        if (way == Way::CancelChooserThenQuit)
            ui.alertAnswers = { B::Default, B::Alternate };
        if (way == Way::FolderWithoutLibraryThenQuit) {
            // Default opens the chooser, which is answered with the home folder. Home holds no
            // library here, so the second alert (Text2) is answered with Default, which leads back
            // to the first alert; Alternate then quits.
            ui.alertAnswers = { B::Default, B::Default, B::Alternate };
            ui.openFileAnswers.push_back(s.env.home());
        }

        const auto library = s.searched();
        EXPECT_TRUE(ui.terminated);
        EXPECT_FALSE(library->hasDocument());
        // Nothing reaches the store's user values on any way out, and registered defaults do not
        // count as user values.
        EXPECT_TRUE(s.store.userValues().isEmpty());
        EXPECT_EQ(ui.openFileRequests.size(), way == Way::Quit ? 0 : 1);
        // Every way out but Quit comes back to the first alert.
        EXPECT_EQ(ui.alerts.last().message, Localization::localizedString(u"DataNotFoundErrorText1"_s));
        if (way == Way::FolderWithoutLibraryThenQuit) {
            ASSERT_EQ(ui.alerts.size(), 3);
            EXPECT_EQ(ui.alerts[1].message, Localization::localizedString(u"DataNotFoundErrorText2"_s));
            EXPECT_TRUE(ui.alerts[1].alternateButton.isEmpty());
        }
    }
}

TEST(LibrarySearch, ReloadKeepsThePathAndSearchesAgainWhenTheFileIsGone)
{
    Search s;
    const QString music = placeLibrary(s.env.home() + u"/Music/iTunes"_s);
    const auto library = s.searched();
    // The stored path is changed after the library has loaded, to show whether reload reads it
    // again.
    s.storePath(u"changed"_s);

    LibraryLocation::reload(*library, s.store, s.ui);
    EXPECT_EQ(library->dataFilePath(), music);
    EXPECT_EQ(s.stored(), u"changed"_s); // the kept path is used without a new search

    QFile::remove(music);
    // With the file gone, reload searches again. "changed" is no library and the fixed places hold
    // none, so the one alert is answered with Quit.
    s.ui.alertAnswers.push_back(UserInteraction::AlertButton::Alternate);
    LibraryLocation::reload(*library, s.store, s.ui);
    EXPECT_EQ(s.ui.alerts.size(), 1);
    EXPECT_TRUE(s.ui.terminated);
    EXPECT_TRUE(library->getPlaylistNames().isEmpty());
}

TEST(LibraryOpen, AReadableFileBecomesTheLibraryAndLeadsTheRecentOnes)
{
    Search s;
    const QString first = placeLibrary(s.env.home() + u"/Music/iTunes"_s);
    const auto library = s.searched();
    EXPECT_TRUE(s.recent().isEmpty()) << "a library the search found is no choice";

    QStringList opened { first };
    // Seven libraries are opened by folder. opened holds the searched library last and the recent
    // list never holds it, so the comparison below needs maxRecentLibraries to stay at seven or
    // fewer.
    for (int i = 0; i < 7; ++i) {
        const QString folder = s.env.path(u"lib"_s + QString::number(i));
        placeLibrary(folder);
        // A folder opens the library file in it.
        ASSERT_TRUE(LibraryLocation::open(*library, folder, s.store));
        // The newest library goes first, matching the order the recent list is expected to keep.
        opened.prepend(folder + u'/' + libraryName);
    }
    EXPECT_EQ(library->dataFilePath(), opened.first());
    EXPECT_EQ(s.stored(), opened.first());
    EXPECT_EQ(s.recent(), opened.first(LibraryLocation::maxRecentLibraries));
    // Opening one again moves it to the front without a second entry.
    ASSERT_TRUE(LibraryLocation::open(*library, opened[2], s.store));
    EXPECT_EQ(s.recent().first(), opened[2]);
    EXPECT_EQ(s.recent().count(opened[2]), 1);
    EXPECT_EQ(s.recent().size(), LibraryLocation::maxRecentLibraries);
}

TEST(LibraryOpen, AnUnreadableFileIsNotRememberedAndKeepsTheLibraryHeld)
{
    Search s;
    const QString good = placeLibrary(s.env.home() + u"/Music/iTunes"_s);
    const auto library = s.searched();
    const QString damaged = s.env.path(u"damaged.xml"_s);
    writeFileBytes(damaged, readFileBytes(QStringLiteral(SETLISTRY_FIXTURES_DIR "/library/damaged.xml")));

    // Three failures: damaged contents, a missing file, and a folder with no library file directly
    // in it.
    for (const QString &path : { damaged, s.env.path(u"missing.xml"_s), s.env.home() }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(LibraryLocation::open(*library, path, s.store));
        // A read error is reported, yet the earlier library's path, playlists, stored path and
        // empty recent list all stay as they were.
        EXPECT_FALSE(library->readError().isEmpty());
        EXPECT_EQ(library->dataFilePath(), good);
        EXPECT_EQ(library->getPlaylistNames(), sampleNames);
        EXPECT_EQ(s.stored(), good);
        EXPECT_TRUE(s.recent().isEmpty());
    }
}
