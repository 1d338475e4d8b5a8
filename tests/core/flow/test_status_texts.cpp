// The window's lines about the open library, the selected playlist and the last export.
#include "core/flow/StatusTexts.h"
#include "core/library/Playlist.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each case pairs a count of seconds with its text: below a minute in seconds, below an hour in
// whole minutes, then hours with any leftover minutes. Leftover seconds are dropped, so 5640 + 59
// = 5699 s is 1 h and 59 s over 94 min, shown as "1 h 34 min". Zero minutes are left out, hours
// get thousands separators ("2,000 h"), and a negative count shows as "0 s".
TEST(StatusTexts, DurationsInWholeUnits)
{
    const struct
    {
        qint64 seconds;
        QString text;
    } cases[] = {
        { 0, u"0 s"_s },
        { 59, u"59 s"_s },
        { 60, u"1 min"_s },
        { 3599, u"59 min"_s },
        { 3600, u"1 h"_s },
        { 5640 + 59, u"1 h 34 min"_s },
        { 100 * 3600 + 60, u"100 h 1 min"_s },
        { 2000 * 3600, u"2,000 h"_s },
        { -5, u"0 s"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatusTexts::duration(c.seconds), c.text) << c.seconds;
}

TEST(StatusTexts, PlaylistSummaryCountsSongsAndAddsTheirTimes)
{
    CoreEnvironment env;
    SongList songs;
    for (int i = 0; i < 23; ++i) {
        Song::Values values;
        values.time = 245 + (i == 0 ? 5 : 0); // 23 × 245 s + 5 s = 1 h 34 min
        songs.append(makeSong(values));
    }
    EXPECT_EQ(StatusTexts::playlistSummary(Playlist(u"Mix"_s, songs)), u"23 songs, 1 h 34 min"_s);
    // The first song alone is 250 s, which is 4 min 10 s and shown as "4 min"; a count of one
    // takes the singular "song".
    EXPECT_EQ(StatusTexts::playlistSummary(Playlist(u"One"_s, songs.first(1))), u"1 song, 4 min"_s);
    // An empty playlist gets neither a count nor a time.
    EXPECT_EQ(StatusTexts::playlistSummary(Playlist(u"None"_s, {})), u"No songs"_s);
}

TEST(StatusTexts, LibraryStatusShowsThePathFromHome)
{
    CoreEnvironment env;
    // A path under the home folder starts with "~" in place of the home folder, and the song count
    // is grouped by thousands.
    EXPECT_EQ(StatusTexts::libraryStatus(env.home() + u"/Music/Library.xml"_s, 1234),
        u"~/Music/Library.xml \u2014 1,234 songs"_s);
    EXPECT_EQ(StatusTexts::libraryStatus(u"/srv/lib.xml"_s, 1), u"/srv/lib.xml \u2014 1 song"_s);
    // A folder that merely starts like the home folder is not inside it.
    EXPECT_EQ(StatusTexts::libraryStatus(env.home() + u"x/l.xml"_s, 0), env.home() + u"x/l.xml \u2014 0 songs"_s);
}

// The page count is the number of items divided by the items per page, rounded up, so 751 items at
// 10 a page give 76. Above 75 pages the text also says "more than 75". An approximate count is
// marked with "≈". No items give an empty text, and one item still makes one page even when the
// per-page value is 0.
TEST(StatusTexts, PageEstimateCountsPagesAndSaysWhenThereAreTooMany)
{
    CoreEnvironment env;
    const struct
    {
        qint64 items;
        qint64 perPage;
        bool approximate;
        QString text;
    } cases[] = {
        { 0, 10, false, QString() },
        { 1, 0, false, u"1 page"_s },
        { 10, 10, false, u"1 page"_s },
        { 11, 10, false, u"2 pages"_s },
        { 670, 10, true, u"\u2248 67 pages"_s },
        { 750, 10, false, u"75 pages"_s },
        { 751, 10, false, u"76 pages: more than 75"_s },
        { 1'000'000, 10, true, u"\u2248 100,000 pages: more than 75"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatusTexts::pageEstimate(c.items, c.perPage, c.approximate), c.text) << c.items << " " << c.perPage;
}

TEST(StatusTexts, WrittenFilesAreThoseThatChanged)
{
    CoreEnvironment env;
    const QString dir = env.path(u"out"_s);
    QDir().mkpath(dir);
    writeFileBytes(dir + u"/Mix.html"_s, "old");
    writeFileBytes(dir + u"/Mix3.html"_s, "someone else's");

    // Stamps are taken of the files an export could write before it runs; while nothing has been
    // written since, nothing is listed. Mix3.html already exists but is never rewritten, so it
    // stays out of the list.
    const auto before = StatusTexts::stampExportTargets(dir + u"/Mix.html"_s, true);
    EXPECT_TRUE(StatusTexts::writtenSince(before).isEmpty());
    writeFileBytes(dir + u"/Mix.html"_s, "new page one");
    writeFileBytes(dir + u"/Mix2.html"_s, "page two");
    const QStringList written = StatusTexts::writtenSince(before);
    EXPECT_EQ(written, QStringList({ dir + u"/Mix.html"_s, dir + u"/Mix2.html"_s }));
    // With pages, the message gives the count and the bare file names, without their folder.
    EXPECT_EQ(StatusTexts::wroteMessage(written, true), u"Wrote 2 pages: Mix.html, Mix2.html"_s);
    EXPECT_EQ(StatusTexts::wroteMessage(written.first(1), true), u"Wrote Mix.html"_s);

    // A single file looks only at itself.
    const auto single = StatusTexts::stampExportTargets(dir + u"/Mix.txt"_s, false);
    ASSERT_EQ(single.size(), 1);
    writeFileBytes(dir + u"/Mix.txt"_s, "a\tb");
    EXPECT_EQ(StatusTexts::wroteMessage(StatusTexts::writtenSince(single), false), u"Wrote Mix.txt"_s);
    // With nothing written there is no message at all.
    EXPECT_TRUE(StatusTexts::wroteMessage({}, false).isEmpty());
}
