// The window's own texts in the user's language: the forms and the texts the window's classes make, looked up
// in the string table by their English source text, while Qt's own texts are left to Qt.
#include "GuiTestSupport.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "gui/ColorWell.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/PrefsPanel.h"
#include "gui/StringTableTranslator.h"
#include "gui/WidgetInteraction.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// The table's words for the cases below, and a key whose entry is blank.
const QHash<QString, QString> testTable = {
    { u"&Playlist:"_s, u"&Wiedergabeliste:"_s },
    { u"Name"_s, u"Titel"_s },
    { u"“%1”: %2 of %3 songs get a link"_s, u"„%1“: %2 von %3 Titeln erhalten einen Link"_s },
    { u"Blank"_s, QString() },
};

struct TranslateCase
{
    const char *context;
    const char *source;
    QString expected; // null: the translator leaves the text to Qt
};

} // namespace

TEST(StringTableTranslator, AnswersTheTableForTheApplicationsOwnTextsOnly)
{
    const QHash<QString, QString> previous = Localization::setTable(testTable);
    const TranslateCase cases[] = {
        { "SLController", "&Playlist:", u"&Wiedergabeliste:"_s },
        { "PrefsPanel", "“%1”: %2 of %3 songs get a link", u"„%1“: %2 von %3 Titeln erhalten einen Link"_s },
        // No entry, a blank entry: the source stays.
        { "SLController", "&Quit", QString() },
        { "Prefs", "Blank", QString() },
        // A file dialog's column is not a field's title.
        { "QFileSystemModel", "Name", QString() },
        { nullptr, "Name", QString() },
    };
    StringTableTranslator translator;
    for (const TranslateCase &c : cases) {
        SCOPED_TRACE(std::string(c.context ? c.context : "(none)") + " " + c.source);
        const QString answer = translator.translate(c.context, c.source);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(answer.isNull(), c.expected.isNull());
    }

    // Installed, it answers from the table in use at the time of asking; Qt keeps the rest.
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("FieldSelectionSheet", "&Playlist:"), u"&Wiedergabeliste:"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Name"), u"Name"_s);
    EXPECT_EQ(QCoreApplication::translate("SLController", "&Quit"), u"&Quit"_s);
    Localization::setTable({});
    EXPECT_EQ(QCoreApplication::translate("SLController", "&Playlist:"), u"&Playlist:"_s);
    QCoreApplication::removeTranslator(&translator);
    Localization::setTable(previous);
}

namespace {

// The texts of `window` that its form or its class give it, each under its widget's name and what it is
// ("playlistLabel text"): labels, buttons, group and tab titles, menus and their items, tool tips,
// placeholders, accessible names, table headings and the window title. Qt's own widgets inside (a tab bar's
// buttons, a button box's standard buttons) have no name and are left out, as are the recent libraries.
QMap<QString, QString> windowTexts(const QWidget *window)
{
    QMap<QString, QString> texts;
    const auto add = [&texts](const QObject *object, const char *what, const QString &text) {
        if (!object->objectName().isEmpty() && !text.isEmpty())
            texts.insert(object->objectName() + u' ' + QLatin1StringView(what), text);
    };
    add(window, "windowTitle", window->windowTitle());
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // Dialogs are children of the main window, but windows of their own.
        if (widget->window() != window)
            continue;
        // A colour well's tool tip names its colour ("#e7e7e7").
        if (!qobject_cast<const ColorWell *>(widget))
            add(widget, "toolTip", widget->toolTip());
        add(widget, "accessibleName", widget->accessibleName());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            add(widget, "text", label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            add(widget, "text", button->text());
        if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            add(widget, "title", group->title());
        if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            add(widget, "placeholder", field->placeholderText());
        if (const auto *view = qobject_cast<const QPlainTextEdit *>(widget))
            add(widget, "placeholder", view->placeholderText());
        if (const auto *popUp = qobject_cast<const QComboBox *>(widget))
            add(widget, "placeholder", popUp->placeholderText());
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->widget(i), "tab", tabs->tabText(i));
        }
        if (const auto *table = qobject_cast<const QTableWidget *>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (const QTableWidgetItem *heading = table->horizontalHeaderItem(column))
                    add(widget, QByteArray("heading " + QByteArray::number(column)).constData(), heading->text());
            }
        }
    }
    if (const QMenuBar *bar = window->findChild<QMenuBar *>()) {
        QList<const QMenu *> menus;
        for (const QAction *action : bar->actions())
            menus.append(action->menu());
        while (!menus.isEmpty()) {
            const QMenu *menu = menus.takeFirst();
            add(menu, "title", menu->title());
            for (const QAction *action : menu->actions()) {
                if (action->menu())
                    menus.append(action->menu());
                else
                    add(action, "text", action->text());
            }
        }
    }
    return texts;
}

// The texts of the main window, the field sheet and the preferences.
QMap<QString, QString> allWindowTexts(SLController &controller)
{
    PrefsPanel::sharedInstance().showPanel();
    QMap<QString, QString> texts = windowTexts(&controller);
    texts.insert(windowTexts(controller.fieldSelectionSheet()));
    texts.insert(windowTexts(PrefsPanel::sharedInstance().window()));
    return texts;
}

} // namespace

class WindowLanguageTest : public GuiTest
{
};

TEST_F(WindowLanguageTest, GermanUsersSeeEveryWindowTextInGermanAndOthersInEnglish)
{
    // As every other test sees the windows: in English, without translators.
    const QMap<QString, QString> english = allWindowTexts(start());
    EXPECT_EQ(english.value(u"playlistLabel text"_s), u"&Playlist:"_s);
    m_controller.reset();
    PrefsPanel::destroySharedInstance();

    useLanguage(QLocale(QLocale::German, QLocale::Germany));
    const QMap<QString, QString> german = allWindowTexts(start());
    // A tab title, a label, a menu and its item made in code, a button of the sheet, a tool tip, a table's heading.
    const std::pair<const char *, QString> samples[] = {
        { "htmlTab tab", u"HT&ML-Seiten"_s },
        { "playlistLabel text", u"&Wiedergabeliste:"_s },
        { "fileMenu title", u"&Datei"_s },
        { "openAction text", u"Mediathek ö&ffnen…"_s },
        { "moveUpButton text", u"Nach &oben"_s },
        { "exportButton toolTip", u"Die Wiedergabeliste im Format des gewählten Tabs exportieren"_s },
        { "ppMappingTable heading 0", u"In der Mediathek (ALT)"_s },
        { "musicPathLabel text", u"&Musikordner:"_s },
    };
    for (const auto &[key, expected] : samples)
        EXPECT_EQ(german.value(QString::fromLatin1(key)), expected) << key;

    // Every English text is gone, unless the table says German uses the same words ("Setlistry"): a text added
    // to a form without a German entry fails here.
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(german.contains(it.key()));
        if (german.value(it.key()) == it.value()) {
            EXPECT_EQ(Localization::entry(it.value()), std::optional(it.value()))
                << "no German for " << it.value().toStdString();
        }
    }
}

TEST_F(WindowLanguageTest, TextsMadeInCodeSpeakGermanToo)
{
    useLanguage(QLocale(QLocale::German, QLocale::Germany));
    start();
    find<QAction>("aboutAction")->trigger();
    ASSERT_EQ(interaction().abouts.size(), 1);
    EXPECT_EQ(interaction().abouts.first().title, u"Über Setlistry"_s);
    EXPECT_TRUE(interaction().abouts.first().text.contains(u"Freie Software unter der MIT-Lizenz."_s));
    // The save panel names the files by the format's kind.
    EXPECT_EQ(WidgetInteraction::nameFilterFor(u"html"_s), u"HTML-Seiten (*.html)"_s);
    EXPECT_EQ(WidgetInteraction::nameFilterFor(u"xyz"_s), u"Dateien (*.xyz)"_s);

    // The link count agrees its verb with the numbers, as English does.
    const struct
    {
        QString playlist, musicFolder, count;
    } cases[] = {
        { u"Rock/Pop"_s, u"/home/u/Music/Zed"_s, u"„Rock/Pop“: 2 von 3 Titeln erhalten einen Link"_s },
        { u"Rock/Pop"_s, u"/home/u/Music/Abba"_s, u"„Rock/Pop“: 1 von 3 Titeln erhält einen Link"_s },
        { u"Mix"_s, u"/home/u/Music/Zed"_s, u"„Mix“: 1 von 1 Titel erhält einen Link"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        find<QComboBox>("playlistPopUp")->setCurrentText(c.playlist);
        find<QAction>("preferencesAction")->trigger();
        PrefsPanel::sharedInstance().musicPathField()->setText(c.musicFolder);
        EXPECT_EQ(PrefsPanel::sharedInstance().linkCountLabel()->text(), c.count);
    }
}

// One settings file serves the window in the user's language and a scheduled command-line export in another
// (a cron job runs under LANG=C). The window stores the field lists as the fields' keys whatever it shows, so
// that every column of the other language's export is filled.
TEST_F(WindowLanguageTest, FieldListsStoredByTheWindowExportInAnyLanguage)
{
#ifndef SETLISTRY_EXPORT_CLI
    GTEST_SKIP() << "no command-line exporter in this build";
#else
    const QStringList fields = { u"Name"_s, u"Artist"_s, u"Time"_s, u"SampleRate"_s };
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case
    {
        const char *what;
        QLocale window;
        QList<std::pair<QString, QString>> exportEnvironment;
        QStringList shown; // in the sheet
        QString heading; // of the export
    };
    const Case cases[] = {
        { "German window, English export", german, { { u"LANG"_s, u"C"_s }, { u"LANGUAGE"_s, QString() } },
            { u"Titel"_s, u"Interpret"_s, u"Dauer"_s, u"Abtastrate"_s }, u"Name\tArtist\tTime\tSample Rate"_s },
        { "English window, German export", QLocale::c(),
            { { u"LANG"_s, u"de_DE.UTF-8"_s }, { u"LANGUAGE"_s, u"de"_s } },
            { u"Name"_s, u"Artist"_s, u"Time"_s, u"Sample Rate"_s }, u"Titel\tInterpret\tDauer\tAbtastrate"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store().setObject(fields, QString(Preferences::prFieldOrder));
        store().setObject(fields, QString(Preferences::prSortOrder));
        store().setBool(true, QString(Preferences::prDTHeaderRow));
        useLanguage(c.window);
        start();
        EXPECT_EQ(titles(find<QListView>("fieldView")), c.shown);
        // Quit as the application does: the controls and the lists are stored.
        m_controller->applicationWillTerminate();
        m_controller.reset();
        PrefsPanel::destroySharedInstance();
        m_language.reset();
        EXPECT_EQ(UserDefaults(store().filePath()).stringListForKey(QString(Preferences::prFieldOrder)), fields);

        const QString out = env().path(u"Library.txt"_s);
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"LC_ALL"_s);
        environment.remove(u"LC_MESSAGES"_s);
        for (const auto &[name, value] : c.exportEnvironment)
            environment.insert(name, value);
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(SETLISTRY_EXPORT_CLI),
            { u"--settings"_s, store().filePath(), u"--library"_s, libraryPath(), u"--playlist"_s, u"Library"_s,
                u"--format"_s, u"txt"_s, u"--output"_s, out });
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
        const QStringList lines = QString::fromUtf8(readFileBytes(out)).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 6); // the heading and five songs
        EXPECT_EQ(lines.first(), c.heading);
        for (const QString &line : lines.mid(1)) {
            const QStringList cells = line.split(u'\t');
            ASSERT_EQ(cells.size(), 4) << line.toStdString();
            for (const QString &cell : cells)
                EXPECT_FALSE(cell.isEmpty()) << "an empty column in " << line.toStdString();
        }
    }
#endif
}

void PrintTo(const QLocale &locale, std::ostream *os)
{
    *os << locale.bcp47Name().toStdString();
}

// The lengths of the texts in each language move the window's parts; what lines up in one must in the other.
class WindowLayoutTest : public GuiTest, public ::testing::WithParamInterface<QLocale>
{
};

INSTANTIATE_TEST_SUITE_P(Languages, WindowLayoutTest,
    ::testing::Values(QLocale::c(), QLocale(QLocale::German, QLocale::Germany)),
    [](const ::testing::TestParamInfo<QLocale> &info) { return info.param.bcp47Name().toStdString(); });

TEST_P(WindowLayoutTest, ThePlaylistSummaryStandsUnderThePopUp)
{
    useLanguage(GetParam());
    SLController &controller = start();
    controller.show();
    QApplication::processEvents();
    const auto *summary = find<QLabel>("playlistSummaryLabel");
    const auto *popUp = find<QComboBox>("playlistPopUp");
    ASSERT_FALSE(summary->text().isEmpty());
    const int textStart = summary->x() + summary->contentsRect().left() + qMax(summary->indent(), 0);
    EXPECT_EQ(textStart, popUp->x());
}
