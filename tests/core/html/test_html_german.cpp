// The pages in German: the table chosen from the user's language, its field titles as column headings and its
// words around them.
#include "HTMLTestSupport.h"
#include "core/html/HTML.h"
#include "core/library/Playlist.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Reads the string table in the Qt resource ":/strings/<language>.json" and returns its top-level
// object. A failed open is recorded as a test failure naming the language, but the test goes on,
// and the caller then gets an empty object.
QJsonObject tableResource(const QString &language)
{
    QFile file(u":/strings/"_s + language + u".json"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << str(language);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The application's table for a user whose language is `locale`'s.
QHash<QString, QString> tableFor(const QLocale &locale)
{
    // A default-constructed QLocale copies the current default, so saving it here lets the
    // process-wide default be restored after the table is read; without the restore, every later
    // test would run under this locale.
    const QLocale previous;
    QLocale::setDefault(locale);
    // The table is read while `locale` is the default, which is how these tests stand in for a
    // user whose language is `locale`'s.
    QHash<QString, QString> table = Localization::applicationTable();
    QLocale::setDefault(previous);
    return table;
}

} // namespace

TEST(StringTables, GermanHasEveryEnglishKeyAndIsChosenForGermanUsers)
{
    const QJsonObject english = tableResource(u"en"_s);
    const QJsonObject german = tableResource(u"de"_s);
    // QJsonObject::keys returns the keys sorted, so this compares the two key sets whatever their
    // order in the files.
    EXPECT_EQ(german.keys(), english.keys());
    for (auto it = german.begin(); it != german.end(); ++it)
        EXPECT_FALSE(it.value().toString().isEmpty()) << str(it.key());

    // Austrian German is asked for, so the test expects the table to be chosen by language alone:
    // the country does not have to be Germany.
    const QHash<QString, QString> forGerman = tableFor(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(forGerman.value(u"Name"_s), u"Titel"_s);
    // The chosen table is expected to have exactly as many entries as de.json, no more and no
    // fewer.
    EXPECT_EQ(forGerman.size(), german.size());
    // A language without a table falls back to English.
    EXPECT_EQ(tableFor(QLocale(QLocale::Finnish, QLocale::Finland)).value(u"Name"_s), u"Name"_s);
}

class GermanPagesTest : public HTMLTest
{
};

TEST_F(GermanPagesTest, SongPagesShowGermanTitlesAndWords)
{
    // setTable installs the German table for all the page builders, so every word written below
    // comes through it.
    Localization::setTable(tableFor(QLocale(QLocale::German, QLocale::Germany)));
    // The sheet shows them as "Titel", "Interpret", "Dauer", "Abtastrate"; the lists hold the fields' keys.
    setFields({ u"Name"_s, u"Artist"_s, u"Time"_s, u"SampleRate"_s });
    set(Preferences::priTunesOrdering, true);
    set(Preferences::prHTMLMaxSongsPerFile, 2);
    // Three songs with at most two per page make two files.
    const Playlist playlist(u"Mix"_s,
        { makeSong({ .artist = u"Eins"_s, .name = u"Intro"_s, .sampleRate = 44100, .time = 65 }),
            makeSong({ .artist = u"Zwei"_s, .name = u"Zweites"_s, .time = 245 }),
            makeSong({ .artist = u"Drei"_s, .name = u"Drittes"_s, .time = 30 }) });

    const QString dir = env.path(u"out"_s);
    QDir().mkpath(dir);
    saveHTML(dir + u"/Mix.html"_s, playlist, false);
    EXPECT_TRUE(env.interaction().alerts.isEmpty());
    // The second page is named by putting its number before the extension, so the expected files
    // are Mix.html and Mix2.html.
    ASSERT_EQ(folderEntries(dir), (QStringList { u"Mix.html"_s, u"Mix2.html"_s }));

    const QString first = QString::fromUtf8(readFileBytes(dir + u"/Mix.html"_s));
    const QString second = QString::fromUtf8(readFileBytes(dir + u"/Mix2.html"_s));
    // The field is still found by its key "SampleRate" while its heading shows in German, so 44100
    // gets a cell.
    EXPECT_TRUE(first.contains(u"<td>44100</td>"_s)) << "the German title names the field";
    for (const QString &page : { first, second }) {
        for (const QString &heading : { u"Titel"_s, u"Interpret"_s, u"Dauer"_s, u"Abtastrate"_s })
            EXPECT_TRUE(page.contains(u"<b><i>"_s + heading + u"</i></b>"_s)) << str(heading);
        EXPECT_TRUE(page.contains(u"Wiedergabeliste: "_s));
        // "Titel" is both the heading for the name and the word for songs in the footer. Each
        // page's footer counts all three songs of the playlist, not only its own rows.
        EXPECT_TRUE(page.contains(u"Mix: 3 Titel, "_s));
        EXPECT_TRUE(page.contains(u" Minuten"_s));
        // No English word may be left on a German page.
        for (const QString &english : { u"Playlist"_s, u"Page"_s, u"songs"_s, u"minutes"_s })
            EXPECT_FALSE(page.contains(english)) << str(english);
    }
    // The page position reads "Seite: n/total", 1/2 here and 2/2 on the second page.
    EXPECT_TRUE(first.contains(u"Seite: 1/2</td></tr>"_s));
    EXPECT_TRUE(second.contains(u"Seite: 2/2</td></tr>"_s));
}
