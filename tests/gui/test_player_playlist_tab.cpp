// The player playlist tab: its mapping table, its choices and preview, and an export through it that writes
// what the command-line exporter writes for the same settings.
#include "GuiTestSupport.h"
#include "core/export/SongFinder.h"
#include "core/settings/Preferences.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/PlayerPlaylistTab.h"
#include "gui/PrefsPanel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each row as "from -> to", with an empty side where a cell has no item, so a row with only "/b"
// in its first column reads "/b -> ". The whole table can then be checked in one expectation.
QStringList rowsOf(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *from = table->item(row, 0);
        const QTableWidgetItem *to = table->item(row, 1);
        rows.append((from ? from->text() : QString()) + u" -> "_s + (to ? to->text() : QString()));
    }
    return rows;
}

// Needs an item already at that cell; rows made by the add button are expected to have one in both
// columns.
void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->item(row, column)->setText(text);
}

} // namespace

class PlayerPlaylistTabTest : public GuiTest
{
protected:
    // The sample library is written before any test calls start(), so the window opens on it and
    // its playlists, such as "Paths", can be chosen.
    void SetUp() override
    {
        GuiTest::SetUp();
        writeLibrary(readFileBytes(sampleLibraryPath()));
    }
    // Looked up on each call rather than kept, so tests can call it again after restart().
    QTableWidget *mappings() { return find<QTableWidget>("ppMappingTable"); }
    void click(const char *button) { find<QPushButton>(button)->click(); }
};

// Rows are added, edited, reordered and removed, then saved and read back by a new window.
TEST_F(PlayerPlaylistTabTest, TheMappingTableIsEditedByButtonsAndStoredInOrder)
{
    start();
    QTabWidget *tabs = find<QTabWidget>("mainTabView");
    // Ampersands are removed so the check holds whichever letter the tab's title takes.
    EXPECT_EQ(QString(tabs->tabText(4)).remove(u'&'), u"Player Playlist"_s);
    EXPECT_EQ(tabs->widget(4)->objectName(), u"ppTab"_s);
    // No row exists or is chosen yet, so Remove starts disabled.
    EXPECT_FALSE(find<QPushButton>("ppRemoveMappingButton")->isEnabled());

    // The first row offers the library's music folder; later rows start empty.
    click("ppAddMappingButton");
    click("ppAddMappingButton");
    click("ppAddMappingButton");
    EXPECT_EQ(
        rowsOf(mappings()), (QStringList { u"/Users/alex/Music/iTunes/iTunes Music -> "_s, u" -> "_s, u" -> "_s }));
    setCell(mappings(), 1, 0, u"/b"_s);
    setCell(mappings(), 2, 0, u"/c"_s);
    setCell(mappings(), 2, 1, u"/z"_s);

    // On the last row Move Down is disabled.
    mappings()->setCurrentCell(2, 0);
    EXPECT_FALSE(find<QPushButton>("ppMoveDownButton")->isEnabled());
    // From [folder, /b, /c->/z], two moves up give [/c->/z, folder, /b], and the moved row stays
    // current.
    click("ppMoveUpButton");
    click("ppMoveUpButton");
    EXPECT_EQ(mappings()->currentRow(), 0);
    EXPECT_FALSE(find<QPushButton>("ppMoveUpButton")->isEnabled());
    // One move down gives [folder, /c->/z, /b], as the next expectation checks.
    click("ppMoveDownButton");
    EXPECT_EQ(rowsOf(mappings()),
        (QStringList { u"/Users/alex/Music/iTunes/iTunes Music -> "_s, u"/c -> /z"_s, u"/b -> "_s }));
    mappings()->setCurrentCell(0, 0);
    // Removing the folder row leaves row 0 current, which now holds "/c -> /z".
    click("ppRemoveMappingButton");
    EXPECT_EQ(mappings()->currentRow(), 0);

    find<QComboBox>("ppExtensionPopUp")->setCurrentIndex(1);
    find<QLineEdit>("ppPlaylistDirField")->setText(u"/srv/lists"_s);
    m_controller->saveControlStates();
    // Stored in table order as "from=to"; "/b=" keeps its empty target.
    EXPECT_EQ(store().stringListForKey(QString(Preferences::prPPMappings)), (QStringList { u"/c=/z"_s, u"/b="_s }));
    EXPECT_EQ(store().stringForKey(QString(Preferences::prPPExtension)), u"m3u"_s);

    restart();
    EXPECT_EQ(rowsOf(mappings()), (QStringList { u"/c -> /z"_s, u"/b -> "_s }));
    EXPECT_EQ(find<QComboBox>("ppExtensionPopUp")->currentData().toString(), u"m3u"_s);
    EXPECT_EQ(find<QLineEdit>("ppPlaylistDirField")->text(), u"/srv/lists"_s);
    // The paths choice, untouched here, comes back as "absolute".
    EXPECT_EQ(find<QComboBox>("ppPathsPopUp")->currentData().toString(), u"absolute"_s);
}

TEST_F(PlayerPlaylistTabTest, ThePreviewFollowsTheControlsAndTheExportMatchesTheCommandLine)
{
    start();
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Paths"_s);
    find<QTabWidget>("mainTabView")->setCurrentIndex(4);
    QTableWidget *preview = find<QTableWidget>("ppPreviewTable");
    QLabel *summary = find<QLabel>("ppPreviewSummaryLabel");
    ASSERT_GT(preview->rowCount(), 0);
    // Column 0 is the library's path, column 1 the path the export would write.
    const QString firstBefore = preview->item(0, 0)->text();
    // Without mappings the path stays, only composed the way the export composes it.
    EXPECT_NE(preview->item(0, 1)->text(), firstBefore);
    // The exported path differs from the library's only by NFC composition, so the sample's first
    // path is stored in another form.
    EXPECT_EQ(preview->item(0, 1)->text(), firstBefore.normalized(QString::NormalizationForm_C));
    waitForPreview();
    const QString unmapped = summary->text();
    // The summary is read only after waitForPreview(), and names the playlist in quotes.
    EXPECT_TRUE(unmapped.startsWith(u"\"Paths\": wrote "_s)) << unmapped.toStdString();

    click("ppAddMappingButton");
    // The library's music folder, above the folder the playlist's songs share that the new row offers.
    setCell(mappings(), 0, 0, u"/Users/alex/Music/iTunes/iTunes Music"_s);
    setCell(mappings(), 0, 1, u"D:\\Music"_s);
    // The file written below is expected to end its lines with "\r\n".
    find<QComboBox>("ppStreamsPopUp")->setCurrentIndex(1);
    find<QComboBox>("ppLineEndPopUp")->setCurrentIndex(1);
    // Mapping changes only the written column; the library path stays as it was.
    EXPECT_EQ(preview->item(0, 0)->text(), firstBefore);
    EXPECT_TRUE(preview->item(0, 1)->text().startsWith(u"D:\\Music\\Nordlys\\"_s))
        << preview->item(0, 1)->text().toStdString();
    waitForPreview();
    EXPECT_NE(summary->text(), unmapped);

    // Same file name in two folders, so the two exports can be compared byte for byte.
    const QString byWindow = env().path(u"window/Paths.m3u8"_s);
    const QString byCli = env().path(u"cli/Paths.m3u8"_s);
    ASSERT_TRUE(QDir().mkpath(env().path(u"window"_s)));
    ASSERT_TRUE(QDir().mkpath(env().path(u"cli"_s)));
    // The window's export asks for a path once and takes this queued answer.
    interaction().savePanelAnswers.push_back(byWindow);
    click("exportButton");
    waitWhileBusy();
    ASSERT_EQ(interaction().savePanelRequests.size(), 1);
    EXPECT_EQ(interaction().savePanelRequests.first().proposedName, u"Paths.m3u8"_s);
    EXPECT_EQ(interaction().savePanelRequests.first().requiredExtension, u"m3u8"_s);
    // Skipped songs raise no alert; the summary goes to the status bar instead.
    EXPECT_TRUE(interaction().alerts.isEmpty());
    // The skips are told where they do not stop the user.
    EXPECT_EQ(m_controller->statusBar()->currentMessage(), summary->text());
    EXPECT_TRUE(summary->text().contains(u"skipped"_s)) << summary->text().toStdString();

#ifdef SETLISTRY_EXPORT_CLI
    // Runs only when built with SETLISTRY_EXPORT_CLI, using the settings file and library the
    // window used.
    QProcess cli;
    cli.start(QStringLiteral(SETLISTRY_EXPORT_CLI),
        { u"--settings"_s, store().filePath(), u"--library"_s, libraryPath(), u"--playlist"_s, u"Paths"_s,
            u"--format"_s, u"m3u8"_s, u"--output"_s, byCli });
    // Waits up to 60000 ms for the exporter.
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
    // The exporter reports on standard error the same summary as the window, after its own prefix.
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardError()).trimmed(), u"setlistry-export: "_s + summary->text());
    const QByteArray written = readFileBytes(byWindow);
    EXPECT_TRUE(written.startsWith("#EXTM3U\r\n#PLAYLIST:Paths\r\n"));
    EXPECT_TRUE(written.contains("\r\nD:\\Music\\Nordlys\\"));
    // Both ways must give identical bytes, line ends included.
    EXPECT_EQ(written, readFileBytes(byCli));
#endif
}

namespace {

// Finds every song by its tags, as one file.
class EverySongByTags : public SongFinder
{
public:
    // Ignores the song: each one is reported as found by its tags at the same fixed path.
    FoundSong find(const Song &) const override
    {
        FoundSong found;
        // The Tags rung is what makes the preview add "(found by its tags)".
        found.rung = FoundSong::Rung::Tags;
        found.path = u"/srv/music/Found/01 Song.flac"_s;
        return found;
    }
};

} // namespace

// The first rule offered is the folder the playlist's songs share, said in a sentence; a rule that cannot work is
// marked with why.
TEST_F(PlayerPlaylistTabTest, RulesStartAtTheSongsFolderAndTheOnesThatCannotWorkAreMarked)
{
    start();
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Paths"_s);
    find<QTabWidget>("mainTabView")->setCurrentIndex(4);
    const QString sentence = find<QLabel>("ppCommonFolderLabel")->text();
    const qsizetype under = sentence.indexOf(u" are under "_s);
    ASSERT_GT(under, 0) << sentence.toStdString();
    // 11 is the length of " are under ", so the rest of the sentence is the shared folder.
    const QString common = sentence.sliced(under + 11);

    click("ppAddMappingButton");
    // The first row added offers that shared folder with an empty target.
    EXPECT_EQ(rowsOf(mappings()), QStringList { common + u" -> "_s });
    setCell(mappings(), 0, 1, u"/srv/music"_s);
    click("ppAddMappingButton");
    // A rule from a folder no song of the playlist is under.
    setCell(mappings(), 1, 0, u"/nowhere"_s);
    setCell(mappings(), 1, 1, u"/x"_s);
    click("ppAddMappingButton");
    // Only the target is set, so this row's OLD stays empty.
    setCell(mappings(), 2, 1, u"/y"_s);
    waitForPreview();
    const struct
    {
        int row;
        QString problem; // empty: no mark
    } marks[] = {
        { 0, QString() },
        { 1, u"No song of this playlist is under OLD"_s },
        { 2, u"OLD is empty: this rule is left out"_s },
    };
    for (const auto &m : marks) {
        SCOPED_TRACE(m.row);
        const QTableWidgetItem *item = mappings()->item(m.row, 0);
        // An icon appears exactly when a problem is expected, and its tool tip then says why.
        EXPECT_EQ(item->icon().isNull(), m.problem.isEmpty());
        if (!m.problem.isEmpty()) {
            EXPECT_EQ(item->toolTip(), m.problem);
        }
    }

    // The preview shows whole paths in its tool tips, takes the focus, and marks a song found by its tags.
    QTableWidget *preview = find<QTableWidget>("ppPreviewTable");
    ASSERT_GT(preview->rowCount(), 0);
    EXPECT_EQ(preview->textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(preview->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(preview->item(0, 1)->toolTip(), preview->item(0, 1)->text());
    // No waitForPreview() follows: the preview is expected to refill as soon as the finder is
    // replaced.
    find<PlayerPlaylistTab>("ppTab")->setSongFinder(std::make_shared<EverySongByTags>());
    EXPECT_EQ(preview->item(0, 1)->text(), u"/srv/music/Found/01 Song.flac  (found by its tags)"_s);
}

// A target makes some choices itself: they are disabled while it does, and say so.
TEST_F(PlayerPlaylistTabTest, ATargetDisablesTheChoicesItMakes)
{
    start();
    find<QTabWidget>("mainTabView")->setCurrentIndex(4);
    QComboBox *target = find<QComboBox>("ppTargetPopUp");
    // A new window starts with the generic target.
    EXPECT_EQ(target->currentData().toString(), u"generic"_s);
    // Kept so the tool tip can be checked after another target hands the choice back.
    const QString ownTip = find<QComboBox>("ppPathsPopUp")->toolTip();
    target->setCurrentIndex(target->findData(u"mpd"_s));
    for (const char *choice : { "ppPathsPopUp", "ppPlaylistDirField", "ppSeparatorPopUp", "ppExtensionPopUp" }) {
        SCOPED_TRACE(choice);
        EXPECT_FALSE(find<QWidget>(choice)->isEnabled());
        EXPECT_EQ(find<QWidget>(choice)->toolTip(), u"Set by the target, MPD"_s);
    }
    // The Unicode choice stays with the user under this target.
    EXPECT_TRUE(find<QComboBox>("ppUnicodePopUp")->isEnabled());
    m_controller->saveControlStates();
    EXPECT_EQ(store().stringForKey(QString(Preferences::prPPTarget)), u"mpd"_s);

    // Under vlc the paths choice returns with its own tip, while the extension stays set by the
    // target.
    target->setCurrentIndex(target->findData(u"vlc"_s));
    EXPECT_TRUE(find<QComboBox>("ppPathsPopUp")->isEnabled());
    EXPECT_EQ(find<QComboBox>("ppPathsPopUp")->toolTip(), ownTip);
    EXPECT_FALSE(find<QComboBox>("ppExtensionPopUp")->isEnabled());
}

// The music folders are a stored list; the song links' two settings show here and in the preferences alike.
TEST_F(PlayerPlaylistTabTest, MusicFoldersAndSongLinksAreSetWhereTheRulesAre)
{
    start();
    m_controller->show();
    find<QTabWidget>("mainTabView")->setCurrentIndex(4);
    QListWidget *folders = find<QListWidget>("ppMusicFolderList");
    // Answers are taken in order, one for each folder dialog the add button opens.
    interaction().folderAnswers.push_back(u"/srv/music"_s);
    interaction().folderAnswers.push_back(u"/mnt/nas"_s);
    click("ppAddMusicFolderButton");
    click("ppAddMusicFolderButton");
    folders->setCurrentRow(0);
    // Removing row 0 drops "/srv/music" and keeps "/mnt/nas".
    click("ppRemoveMusicFolderButton");
    // An empty answer stands for a cancelled dialog and adds nothing.
    interaction().folderAnswers.push_back(std::nullopt);
    click("ppAddMusicFolderButton"); // cancelled
    m_controller->saveControlStates();
    EXPECT_EQ(store().stringListForKey(QString(Preferences::prMusicFolders)), QStringList { u"/mnt/nas"_s });

    QLineEdit *server = find<QLineEdit>("ppLinkServerField");
    server->selectAll();
    // Typing over the selection stores the server path at once, without saveControlStates().
    QTest::keyClicks(server, u"/music"_s);
    EXPECT_EQ(store().stringForKey(QString(Preferences::prWebServerPath)), u"/music"_s);
    PrefsPanel::sharedInstance().showPanel();
    EXPECT_EQ(PrefsPanel::sharedInstance().serverPathField()->text(), u"/music"_s);
    PrefsPanel::sharedInstance().musicPathField()->setText(u"/srv/music"_s);
    // Typing "/A" after setText() appends, giving "/srv/music/A".
    QTest::keyClicks(PrefsPanel::sharedInstance().musicPathField(), u"/A"_s);
    // Shown again, the tab shows what the preferences stored.
    find<QTabWidget>("mainTabView")->setCurrentIndex(0);
    // Switching away and back makes the tab reread what the preferences stored.
    find<QTabWidget>("mainTabView")->setCurrentIndex(4);
    EXPECT_EQ(find<QLineEdit>("ppLinkMusicFolderField")->text(), u"/srv/music/A"_s);
    // The panel is destroyed before restart().
    PrefsPanel::destroySharedInstance();

    restart();
    EXPECT_EQ(find<QListWidget>("ppMusicFolderList")->count(), 1);
    // Only the folder kept by the earlier save survives the restart.
    EXPECT_EQ(find<QListWidget>("ppMusicFolderList")->item(0)->text(), u"/mnt/nas"_s);
}
