/*
 * Provides support for the GUI tests. It builds an iTunes-style plist library from test tracks and
 * playlists, and switches the application's language for a scope. The GuiTest fixture makes a core
 * environment, writes the standard library into its home, and starts or restarts the SLController
 * on it. It then runs the event loop until the controller's work or preview is done. SetUp writes
 * the library before any start(). restart() needs a running controller. TearDown takes objects
 * down in reverse dependency order: controller, shared preferences panel, language, reopened store
 * and globals, and finally the environment.
 */
#include "GuiTestSupport.h"

#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "gui/FieldListModel.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/PrefsPanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QByteArray escaped(const QString &text)
{
    // HTML escaping turns &, <, > and quotes into entities, so names such as "Beta & Co" keep the
    // XML well-formed. The result is UTF-8, matching the declared encoding.
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QByteArray libraryXml(const QList<TestTrack> &tracks, const QList<TestPlaylist> &playlists)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
                     "\t<key>Tracks</key>\n\t<dict>\n";
    for (const TestTrack &t : tracks) {
        const QByteArray id = QByteArray::number(t.id);
        // The track's key in the Tracks dict and its Track ID hold the same number.
        xml += "\t\t<key>" + id + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + id + "</integer>\n";
        xml += "\t\t\t<key>Name</key><string>" + escaped(t.name) + "</string>\n";
        xml += "\t\t\t<key>Artist</key><string>" + escaped(t.artist) + "</string>\n";
        xml += "\t\t\t<key>Album</key><string>" + escaped(t.album) + "</string>\n";
        xml += "\t\t\t<key>Kind</key><string>MPEG audio file</string>\n";
        // Size and Total Time both grow with seconds. Total Time is in milliseconds: 201 s gives
        // 201000, and Size gives 3216000.
        xml += "\t\t\t<key>Size</key><integer>" + QByteArray::number(t.seconds * 16000) + "</integer>\n";
        xml += "\t\t\t<key>Total Time</key><integer>" + QByteArray::number(t.seconds * 1000) + "</integer>\n";
        // A zero track number or year leaves the key out entirely.
        if (t.trackNumber)
            xml += "\t\t\t<key>Track Number</key><integer>" + QByteArray::number(t.trackNumber) + "</integer>\n";
        if (t.year)
            xml += "\t\t\t<key>Year</key><integer>" + QByteArray::number(t.year) + "</integer>\n";
        xml += "\t\t\t<key>Bit Rate</key><integer>128</integer>\n";
        xml += "\t\t\t<key>Sample Rate</key><integer>44100</integer>\n";
        // Only spaces are percent-encoded, and this happens before HTML escaping. For "Beta & Co"
        // by Abba on Two, the path becomes "Abba/Two/Beta%20&amp;%20Co.mp3". Characters such as é
        // stay as they are.
        xml += "\t\t\t<key>Location</key><string>file://localhost/home/u/Music/"
            + escaped(QString(t.artist + u'/' + t.album + u'/' + t.name).replace(u' ', u"%20"_s)) + ".mp3</string>\n";
        xml += "\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    for (const TestPlaylist &p : playlists) {
        xml += "\t\t<dict>\n\t\t\t<key>Name</key><string>" + escaped(p.name) + "</string>\n";
        // The Playlist Persistent ID key is written only when the playlist has one.
        if (!p.persistentId.isEmpty())
            xml += "\t\t\t<key>Playlist Persistent ID</key><string>" + escaped(p.persistentId) + "</string>\n";
        xml += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
        // Items follow trackIds order; the ids are not checked against the Tracks written above.
        for (const int id : p.trackIds)
            xml += "\t\t\t\t<dict><key>Track ID</key><integer>" + QByteArray::number(id) + "</integer></dict>\n";
        xml += "\t\t\t</array>\n\t\t</dict>\n";
    }
    xml += "\t</array>\n</dict>\n</plist>\n";
    return xml;
}

QByteArray standardLibraryXml()
{
    // Fields in order: id, name, artist, album, track number, seconds, year. Tracks 1 and 4 differ
    // only in id, track 3 runs over an hour, and track 5 has a non-ASCII name.
    const QList<TestTrack> tracks = {
        { 1, u"Alpha"_s, u"Zed"_s, u"One"_s, 1, 201, 1999 },
        { 2, u"Beta & Co"_s, u"Abba"_s, u"Two"_s, 3, 95, 1976 },
        { 3, u"Gamma"_s, u"Zed"_s, u"One"_s, 2, 3725, 1999 },
        { 4, u"Alpha"_s, u"Zed"_s, u"One"_s, 1, 201, 1999 },
        { 5, u"Délice"_s, u"Abba"_s, u"Two"_s, 1, 180, 1976 },
    };
    // The first playlist holds every track. The names include one with a slash, two called "Mix",
    // and one playlist with no items.
    const QList<TestPlaylist> playlists = {
        { u"Library"_s, { 1, 2, 3, 4, 5 } },
        { u"Rock/Pop"_s, { 3, 2, 1 } },
        { u"Mix"_s, { 1 } },
        { u"Empty"_s, {} },
        { u"Mix"_s, { 2, 5 } },
    };
    return libraryXml(tracks, playlists);
}

ScopedLanguage::ScopedLanguage(const QLocale &locale)
{
    // m_previousLocale is default-constructed before this body runs, so it already holds the
    // default locale from before this change.
    QLocale::setDefault(locale);
    // The table is taken after the new default locale is in place. The table it replaces is kept
    // for the destructor.
    m_previousTable = Localization::setTable(Localization::applicationTable());
    m_translators.emplace();
}

ScopedLanguage::~ScopedLanguage()
{
    // Undoes the constructor in reverse order: translators first, then the table, then the locale.
    m_translators.reset();
    Localization::setTable(m_previousTable);
    QLocale::setDefault(m_previousLocale);
}

void GuiTest::SetUp()
{
    m_env = std::make_unique<CoreEnvironment>();
    m_store = &m_env->store();
    // A user who has chosen fields before (none so far): the lists start empty, as the tests build them. The
    // first run's suggestion has a test of its own.
    m_store->setObject(QStringList(), QString(Preferences::prFieldOrder));
    writeLibrary(standardLibraryXml());
}

void GuiTest::TearDown()
{
    // The controller and the shared panel go before the language whose texts they show. The
    // reopened globals go before the store they were given. The environment goes last, because
    // m_store may point into it.
    m_controller.reset();
    PrefsPanel::destroySharedInstance();
    // After the windows made in it.
    m_language.reset();
    m_reopenedGlobals.reset();
    m_reopened.reset();
    m_env.reset();
}

QString GuiTest::libraryPath() const
{
    return m_env->home() + u"/Music/iTunes/iTunes Music Library.xml"_s;
}

void GuiTest::writeLibrary(const QByteArray &xml)
{
    // Creates the Music/iTunes folders under the home first, because the file write needs them to
    // exist.
    QDir().mkpath(QFileInfo(libraryPath()).path());
    writeFileBytes(libraryPath(), xml);
}

SLController &GuiTest::start()
{
    // The old controller is destroyed before initialize() and the new one, so only one controller
    // exists at a time.
    m_controller.reset();
    SLController::initialize();
    m_controller = std::make_unique<SLController>();
    waitWhileBusy();
    return *m_controller;
}

SLController &GuiTest::restart()
{
    // Requires a started controller. The store's file path is read before m_store is replaced.
    m_controller->applicationWillTerminate();
    m_controller.reset();
    const QString file = m_store->filePath();
    // The globals still refer to the previous reopened store, so they must go before m_reopened is
    // replaced.
    m_reopenedGlobals.reset();
    m_reopened = std::make_unique<UserDefaults>(file);
    m_store = m_reopened.get();
    // The controller is gone, and with it the main export choices; the next one sets its own.
    m_reopenedGlobals = std::make_unique<ScopedCoreGlobals>(*m_store, interaction());
    return start();
}

FieldSelectionSheet *GuiTest::sheet() const
{
    // Null before start() or after the controller is gone.
    return m_controller ? m_controller->fieldSelectionSheet() : nullptr;
}

void GuiTest::waitForPreview()
{
    // The deadline is 30 seconds, and each turn processes events for at most 10 ms. A timeout
    // records a non-fatal failure, and the test goes on.
    QDeadlineTimer deadline(30000);
    while (m_controller->previewPending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(m_controller->previewPending()) << "the preview's count never came";
}

void GuiTest::waitWhileBusy()
{
    // Each turn delivers what was posted before it began, so the loop stops right after the answer it waits
    // for; the timer only wakes it to look at the deadline.
    QTimer wake;
    wake.start(50);
    QDeadlineTimer deadline(60000);
    while (m_controller && m_controller->isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The controller pointer is checked first, so a missing controller counts as not busy.
    EXPECT_FALSE(m_controller && m_controller->isBusy()) << "the window's work never ended";
}

void GuiTest::selectTitle(QListView *table, const QString &title)
{
    // The first row whose title matches becomes current, and ClearAndSelect drops any earlier
    // selection. If no row matches, a non-fatal failure is recorded.
    const auto *model = static_cast<const FieldListModel *>(table->model());
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->titleAt(row) == title) {
            table->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    ADD_FAILURE() << "no row " << title.toStdString();
}

void GuiTest::addFields(const QStringList &fieldTitles)
{
    // Titles are selected and added one by one, so they are added in the order given. This needs a
    // started controller, since sheet() is null without one.
    for (const QString &title : fieldTitles) {
        selectTitle(sheet()->optionsView(), title);
        sheet()->addFieldButton()->click();
    }
}

QStringList GuiTest::titles(QListView *table)
{
    const auto *model = static_cast<const FieldListModel *>(table->model());
    QStringList result;
    // Titles come out in row order.
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->titleAt(row));
    return result;
}
