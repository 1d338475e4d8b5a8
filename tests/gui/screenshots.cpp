// Screenshots of the main window's tabs, the field-selection sheet and the preferences, on a throw-away home
// folder and settings store, in the language the program would choose (LANGUAGE=de gives German ones).
// Usage: setlistry_screenshots OUTPUT_DIR [LIBRARY_FILE]
#include "GuiTestSupport.h"
#include "core/platform/Localization.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "core/settings/ScopedCoreGlobals.h"
#include "gui/ApplicationTranslators.h"
#include "gui/ExportAllDialog.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/HelpWindow.h"
#include "gui/PrefsPanel.h"
#include "gui/SLController.h"
#include "gui/slTextView.h"
#include "support/ScriptedInteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void save(QWidget *widget, const QString &path)
{
    // Pending layout and paint events are handled before the grab. A failed save is reported on
    // stderr and the run goes on; each written path is printed on stdout.
    QApplication::processEvents();
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void select(QListView *table, const QString &title)
{
    // Compares the display text, not FieldListModel titles. The loop does not stop at a match, so
    // the last matching row ends current; with no match, the selection is left unchanged.
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, 0);
        if (index.data().toString() == title)
            table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
}

// Until the window's worker has answered everything: the library read, the playlist and the preview.
void settle(const SLController &controller)
{
    // There is no deadline: this loops in 10 ms turns for as long as any work is pending.
    while (controller.hasPendingWork())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The translators live for all of main, so every window below takes their texts.
    const ApplicationTranslators translators;
    // The language only decides which header text is stored below.
    const bool german = Localization::applicationLanguage() == "de"_L1;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);

    // The temporary folder and everything written into it are removed when main returns.
    QTemporaryDir temp;
    const QString home = temp.filePath(u"home"_s);
    const QString libraryFolder = home + u"/Music/iTunes"_s;
    QDir().mkpath(libraryFolder);
    const QString library = libraryFolder + u"/iTunes Music Library.xml"_s;
    // A library given on the command line is copied over; a failed copy is not reported.
    if (argc > 2)
        QFile::copy(QString::fromLocal8Bit(argv[2]), library);
    else
        writeFileBytes(library, standardLibraryXml());
    // HOME is set after the library is in place and before any store or controller exists, so
    // home-relative paths lead into the temporary folder.
    qputenv("HOME", QFile::encodeName(home));

    UserDefaults store(temp.filePath(u"settings.json"_s));
    ScriptedInteraction interaction;
    // The store and scripted interaction are installed before initialize() and before any
    // controller is made.
    const ScopedCoreGlobals globals(store, interaction);
    SLController::initialize();
    store.setObject(QStringList { u"Artist"_s, u"Name"_s, u"Album"_s, u"Time"_s }, QString(Preferences::prFieldOrder));
    store.setObject(QStringList { u"Artist"_s, u"Album"_s, u"Name"_s, u"Time"_s }, QString(Preferences::prSortOrder));
    // What a user of the language would write.
    store.setObject(
        german ? u"Meine Lieblingstitel, wie am Freitag gespielt."_s : u"My favourite songs, as played on Friday."_s,
        QString(Preferences::prHTMLHeader));
    store.setObject(
        QStringList { u"/Users/alex/Music/iTunes/iTunes Music=D:\\Music"_s, u"/Volumes/Music=smb://nas/music"_s },
        QString(Preferences::prPPMappings));

    // The first start without any library, and a library that cannot be read, opened from the command line.
    {
        // The library is moved away so this controller finds none, then put back before the next
        // block.
        QFile::rename(library, library + u".away"_s);
        SLController controller;
        controller.show();
        settle(controller);
        save(&controller, out + u"/first-start.png"_s);
        QFile::rename(library + u".away"_s, library);
    }
    {
        const QString damaged = temp.filePath(u"Damaged Library.xml"_s);
        // Writes a plist whose Tracks key has no value.
        writeFileBytes(
            damaged, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n</dict>\n");
        // Opens the damaged file given as the second constructor argument, instead of the library
        // in the home.
        SLController controller(nullptr, damaged);
        controller.show();
        settle(controller);
        save(&controller, out + u"/unreadable-library.png"_s);
    }

    {
        SLController controller;
        controller.show();
        settle(controller);
        auto *tabs = controller.findChild<QTabWidget *>(u"mainTabView"_s);
        // The file names are listed in tab order.
        const char *const names[] = { "main-html", "main-text", "main-m3u", "main-qtss", "main-player" };
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            save(&controller, out + u'/' + QLatin1StringView(names[tab]) + u".png"_s);
        }
        // The status bar after an export, with the summary of the playlist exported.
        tabs->setCurrentIndex(2);
        controller.findChild<QComboBox *>(u"playlistPopUp"_s)->setCurrentText(u"Rock/Pop"_s);
        // The save-panel answer is queued before startExport, so the scripted dialog answers with
        // this path.
        interaction.savePanelAnswers.push_back(temp.filePath(u"Rock-Pop.m3u"_s));
        controller.startExport();
        settle(controller);
        save(&controller, out + u"/main-exported.png"_s);
        tabs->setCurrentIndex(0);

        FieldSelectionSheet *sheet = controller.fieldSelectionSheet();
        sheet->show();
        select(sheet->optionsView(), u"Genre"_s);
        select(sheet->fieldView(), u"Album"_s);
        save(sheet, out + u"/sheet.png"_s);
        sheet->hide();

        // F1 on the player playlist tab.
        tabs->setCurrentIndex(4);
        controller.showHelp();
        save(controller.helpWindow(), out + u"/guide.png"_s);
        controller.helpWindow()->hide();
        tabs->setCurrentIndex(0);

        // The filter narrowing the playlists, two of them chosen, the list with its marks and Export All.
        auto *popUp = controller.findChild<QComboBox *>(u"playlistPopUp"_s);
        // Chooses popup rows 1 and 3, or only row 1 when the popup has fewer than four items.
        for (int row = 1; row < std::min(popUp->count(), 4); row += 2) {
            popUp->setCurrentIndex(row);
            controller.setSelectedPlaylistChosen(true);
        }
        auto *filter = controller.findChild<QLineEdit *>(u"playlistFilterField"_s);
        filter->setText(u"o"_s);
        settle(controller);
        save(&controller, out + u"/main-filtered.png"_s);
        // The open list is captured through its own window, because it is not a child drawn inside
        // the controller.
        popUp->showPopup();
        save(popUp->view()->window(), out + u"/playlists-filtered.png"_s);
        popUp->hidePopup();
        filter->clear();
        controller.showExportAll();
        // The folder is filled in before the grab, so the dialog shows a path under the temporary
        // home.
        controller.exportAllDialog()->folderField()->setText(home + u"/Published"_s);
        save(controller.exportAllDialog(), out + u"/export-all.png"_s);
        controller.exportAllDialog()->reject();

        PrefsPanel::sharedInstance().showPanel();
        PrefsPanel::sharedInstance().musicPathField()->setText(home + u"/Music"_s);
        PrefsPanel::sharedInstance().serverPathField()->setText(u"/music"_s);
        save(PrefsPanel::sharedInstance().window(), out + u"/prefs.png"_s);
        // The shared panel is destroyed while the controller still exists, before the block ends.
        PrefsPanel::destroySharedInstance();
    }
    return 0;
}
