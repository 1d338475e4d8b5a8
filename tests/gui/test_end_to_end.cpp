// Whole exports driven through the window: a tab, the sheet confirmed, the save panel answered; the file
// written must be the one the command-line exporter writes with the same settings.
#include "GuiTestSupport.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/ExportSettings.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "gui/FieldListModel.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/slTextView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

struct ExportCase
{
    // Doubles as the test's name suffix through the naming lambda at the bottom and as what
    // PrintTo shows, so it must be a valid test-name identifier.
    const char *name;
    // Main tab index: the window shows this tab, and the fallback path picks its exporter with
    // ExportFormat::forTab from the same number.
    int tab;
    // Sets the album-based box in the window and adds --album-based (or ORs into the settings) on
    // the other side.
    bool albumBased;
    // File extension of the written file and the value passed to --format; for example "m3u" gives
    // "Library.m3u".
    const char *format;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ExportCase &c, std::ostream *os)
{
    *os << c.name;
}

// Every file of `folder` by name.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    // Only the folder's top-level files are read; keying by name makes the comparison independent
    // of order and catches any extra file one side writes beside the named one.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.insert(name, readFileBytes(folder + u'/' + name));
    return files;
}

} // namespace

class EndToEndTest : public GuiTest, public testing::WithParamInterface<ExportCase>
{
protected:
    // What the other front end writes for the settings and the library on disk.
    void exportWithoutTheWindow(const ExportCase &c, const QString &playlist, const QString &path)
    {
#ifdef SETLISTRY_EXPORT_CLI
        // The settings file is the store the window saved into, so the command line sees the same
        // choices, the field sheet's among them.
        QStringList arguments = { u"--settings"_s, store().filePath(), u"--library"_s, libraryPath(), u"--playlist"_s,
            playlist, u"--format"_s, QString::fromLatin1(c.format), u"--output"_s, path };
        if (c.albumBased)
            arguments.append(u"--album-based"_s);
        QProcess cli;
        cli.start(QStringLiteral(SETLISTRY_EXPORT_CLI), arguments);
        // A run past 60000 ms fails the test rather than hanging it.
        ASSERT_TRUE(cli.waitForFinished(60000));
        // The exporter's stderr is shown when it exits non-zero.
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
#else
        // Without the command-line exporter in this build: the exporter called directly, as it would.
        XMLAccessor library(libraryPath());
        const std::optional<Playlist> list = library.getPlaylist(playlist);
        ASSERT_TRUE(list);
        ExportSettings settings = ExportSettings::read(store(), Words(Localization::table()));
        // ORed so that an album-based flag already in the stored settings is not cleared by a
        // song-based case.
        settings.html.albumBased = settings.html.albumBased || c.albumBased;
        // The exporter is picked by tab index, as the window picks it from the tab shown.
        ASSERT_TRUE(ExportFormat::forTab(c.tab)->save(path, *list, settings).succeeded());
#endif
    }
};

TEST_P(EndToEndTest, TheWindowWritesWhatTheCoreWritesForTheSameSettings)
{
    const ExportCase &c = GetParam();
    start();
    // With the whole library selected the save panel proposes "Library.<format>", which fileName
    // below relies on.
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Library"_s);
    find<QTabWidget>("mainTabView")->setCurrentIndex(c.tab);
    // Settings away from their defaults, so that the comparison shows they all arrive.
    find<QCheckBox>("htmlAlbumBasedExportButton")->setChecked(c.albumBased);
    // Every tab's settings are changed on every case, so a setting the window failed to store
    // would make the two outputs differ.
    find<QCheckBox>("htmlRemoveDupesButton")->setChecked(true);
    find<QCheckBox>("htmlUseStarsButton")->setChecked(true);
    find<QComboBox>("htmlFontSizePopUp")->setCurrentText(u"Larger"_s);
    find<QComboBox>("htmlMaxSongsPerFilePopUp")->setCurrentText(u"10"_s);
    // The ampersand and angle brackets check that both sides escape the header text alike.
    find<slTextView>("htmlHeaderTextField")->setString(u"Tonight & <tomorrow>"_s);
    find<QComboBox>("dtEncodingPopUp")->setCurrentText(u"Latin-1 (ISO 8859-1)"_s);
    find<QComboBox>("dtDelimiterPopUp")->setCurrentIndex(1);
    find<QCheckBox>("dtPaddingButton")->setChecked(true);
    find<QCheckBox>("dtRemoveDupesButton")->setChecked(true);

    int sheetRuns = 0;
    // The runner replaces the sheet's modal run; sheetRuns is captured by reference to count how
    // often the export asked for it.
    m_controller->setFieldSelectionRunner([&](FieldSelectionSheet &s) {
        ++sheetRuns;
        addFields({ u"Artist"_s, u"Name"_s, u"Time"_s, u"Year"_s, u"Rating"_s });
        // Sort by the year first: dragged above the first sort row.
        FieldListModel *sortModel = s.sortModel();
        // Row 3 is Year's place in the list added above (Artist 0, Name 1, Time 2, Year 3).
        std::unique_ptr<QMimeData> drag(sortModel->mimeData({ sortModel->index(3, 0) }));
        // Dropping at row 0 with no parent puts the dragged row at the top of the sort list.
        EXPECT_TRUE(sortModel->dropMimeData(drag.get(), Qt::CopyAction, 0, 0, QModelIndex()));
        // Ends the sheet as the Save button would, so the export goes on.
        s.endFieldSelect(s.saveButton());
    });

    const QString fileName = u"Library."_s + QString::fromLatin1(c.format);
    const QString byWindow = env().path(u"window"_s);
    const QString byCore = env().path(u"core"_s);
    ASSERT_TRUE(QDir().mkpath(byWindow));
    ASSERT_TRUE(QDir().mkpath(byCore));
    // Queued answer the save panel returns instead of showing itself.
    interaction().savePanelAnswers.push_back(byWindow + u'/' + fileName);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();

    // Only song-based HTML and delimited text ask for fields; AlbumBasedHTML (tab 0, album-based)
    // and M3U (tab 2) expect 0 runs.
    EXPECT_EQ(sheetRuns, (c.tab == 0 && !c.albumBased) || c.tab == 1 ? 1 : 0);
    ASSERT_EQ(interaction().savePanelRequests.size(), 1);
    EXPECT_EQ(interaction().savePanelRequests.first().proposedName, fileName);
    EXPECT_TRUE(interaction().alerts.isEmpty());

    // Run after the window's export so the settings file already holds what the window stored.
    exportWithoutTheWindow(c, u"Library"_s, byCore + u'/' + fileName);
    const QMap<QString, QByteArray> written = filesIn(byWindow);
    ASSERT_TRUE(written.contains(fileName));
    // Guards against both sides agreeing on an empty file.
    EXPECT_FALSE(written.value(fileName).isEmpty());
    EXPECT_EQ(written, filesIn(byCore));
}

// The lambda names each instance by its case, for example
// Formats/EndToEndTest.TheWindowWritesWhatTheCoreWritesForTheSameSettings/M3U.
INSTANTIATE_TEST_SUITE_P(Formats, EndToEndTest,
    testing::Values(ExportCase { "SongBasedHTML", 0, false, "html" }, ExportCase { "AlbumBasedHTML", 0, true, "html" },
        ExportCase { "DelimitedText", 1, false, "txt" }, ExportCase { "M3U", 2, false, "m3u" },
        ExportCase { "QTSS", 3, false, "playlist" }),
    [](const testing::TestParamInfo<ExportCase> &info) { return info.param.name; });
