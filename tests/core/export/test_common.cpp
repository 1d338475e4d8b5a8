/*
 * Checks the shared export helpers in Common: hex colour strings read into and written from float
 * RGB components, duplicate removal by the exported fields, and the write step that puts encoded
 * text on disk. Each duplicate-removal case runs both the fast routine and a pairwise loop, and
 * requires them to agree. The write tests pass a failure of Common::writeExport to
 * ExportFlow::tellError, as a front end does, then count the scripted interaction's beeps and
 * alerts. Files or folders a test makes unwritable are unlocked again in TearDown.
 */
#include "core/export/Common.h"
#include "core/flow/ExportFlow.h"
#include "core/platform/Localization.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <climits>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// ---- colours

TEST(ColourTest, ReadsPairsLikeStrtolBase16)
{
    // One colour string and the integer component values expected from it, compared after division
    // by 255.
    struct Case
    {
        const char *rgb;
        int red, green, blue;
    };
    // Pairs are read two characters at a time: "7f0aA0" gives 7f, 0a and A0, that is 127, 10 and
    // 160, whatever the letter case; " f+f-1" gives the pairs " f", "+f" and "-1", read as 15, 15
    // and -1.
    const Case cases[] = {
        { "e7e7e7", 231, 231, 231 },
        { "FFFFFF", 255, 255, 255 },
        { "000000", 0, 0, 0 },
        { "7f0aA0", 127, 10, 160 },
        { "g11gzz", 0, 1, 0 }, // reading stops at the first non-digit; no digit gives 0
        { " f+f-1", 15, 15, -1 }, // white space and a sign are taken; no clamping
        { "123456789", 0x12, 0x34, 0x56 }, // characters after the sixth are ignored
        { "ab", 0xab, 0, 0 }, // missing pairs read as 0
        { "abcde", 0xab, 0xcd, 0xe },
        { "", 0, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rgb);
        // Each component must equal the integer divided by 255 in float exactly, with no
        // tolerance, so the reader has to divide the same way.
        const RGBColor colour = Common::RGBStringToNSColor(QString::fromUtf8(c.rgb));
        EXPECT_EQ(colour.red, float(c.red) / 255.0f);
        EXPECT_EQ(colour.green, float(c.green) / 255.0f);
        EXPECT_EQ(colour.blue, float(c.blue) / 255.0f);
    }
}

TEST(ColourTest, EveryComponentValueRoundTrips)
{
    // Each of the 256 values is placed in each of the three positions, with the other two at zero,
    // and is also read back from upper case; both round trips must give the lower-case string.
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        // Two hex digits with a leading zero: 10 gives "0a".
        const QString pair = u"%1"_s.arg(v, 2, 16, QChar(u'0'));
        const QString others[] = { pair + u"0000"_s, u"00"_s + pair + u"00"_s, u"0000"_s + pair };
        for (const QString &rgb : others) {
            EXPECT_EQ(Common::NSColorToRGBString(Common::RGBStringToNSColor(rgb)), rgb);
            EXPECT_EQ(Common::NSColorToRGBString(Common::RGBStringToNSColor(rgb.toUpper())), rgb);
        }
    }
}

TEST(ColourTest, WritesTruncatedLowerCaseDigits)
{
    EXPECT_EQ(Common::NSColorToRGBString(RGBColor { 0.5f, 0.0f, 1.0f }), u"7f00ff"_s); // 127.5 truncates
    // 0.999 × 255 = 254.7 gives fe, 0.004 × 255 = 1.02 gives 01 and 0.0039 × 255 = 0.99 gives 00,
    // each truncated.
    EXPECT_EQ(Common::NSColorToRGBString(RGBColor { 0.999f, 0.004f, 0.0039f }), u"fe0100"_s);
    // Components no colour well can hold still give six digits.
    EXPECT_EQ(
        Common::NSColorToRGBString(RGBColor { -0.2f, 1.5f, std::numeric_limits<float>::quiet_NaN() }), u"00ff00"_s);
}

// ---- duplicate removal

class DuplicateRemovalTest : public ::testing::Test
{
protected:
    // With an empty table every title reads as its key, so titles such as "Name" and "Disc Count"
    // reach the field lookup as written.
    void SetUp() override { Localization::setTable({}); }

    // Runs both removal routines on copies of the same list with this field order and expects
    // identical results, so every case also checks the fast routine against the pairwise one; the
    // fast result is returned for the caller's own check.
    SongList removeBoth(const SongList &songs, const QStringList &fields)
    {
        // The second list, left empty, is the sort list; only the field order decides which songs
        // count as equal.
        env.setFields(fields, {});
        SongList fast = songs;
        SongList pairwise = songs;
        Common::removeDuplicateSongsFromList(fast, env.settings().fields.fields);
        Common::removeDuplicateSongsPairwise(pairwise, env.settings().fields.fields);
        EXPECT_EQ(fast, pairwise) << "fields " << fields.join(u',').toStdString();
        return fast;
    }

    CoreEnvironment env;
};

// A song with only these four values set; every other value keeps its Song::Values default.
SongPtr song(const QString &name, const QString &artist, int year = 0, int discCount = 0)
{
    Song::Values v;
    v.name = name;
    v.artist = artist;
    v.year = year;
    v.discCount = discCount;
    return makeSong(v);
}

TEST_F(DuplicateRemovalTest, KeepsTheFirstOfEachGroupInPlace)
{
    const SongPtr a = song(u"Intro"_s, u"Band"_s, 1999);
    const SongPtr b = song(u"Outro"_s, u"Band"_s, 1999);
    const SongPtr a2 = song(u"Intro"_s, u"Band"_s, 2004); // differs from a only in a field not exported
    // Same as a except for the case of its name.
    const SongPtr upper = song(u"INTRO"_s, u"Band"_s, 1999);
    // d1 and d2 differ only in disc count, which most cases do not export.
    const SongPtr d1 = song(u"Intro"_s, u"Band"_s, 1999, 1);
    const SongPtr d2 = song(u"Intro"_s, u"Band"_s, 1999, 2);
    const QStringList nameArtist { u"Name"_s, u"Artist"_s };

    struct Case
    {
        const char *what;
        SongList songs;
        QStringList fields;
        SongList expected;
    };
    // In "A, B, A'" the song a2 matches a on Name and Artist, so a, the first of its group, stays
    // where it was and b follows it. An empty field order makes all songs equal, so only the first
    // remains. A title that names no field, anywhere in the order, leaves every song in place, and
    // titles are matched with their letter case.
    const Case cases[] = {
        { "empty list", {}, nameArtist, {} },
        { "one song", { a }, nameArtist, { a } },
        { "A, B, A'", { a, b, a2 }, nameArtist, { a, b } },
        { "three equal in a row", { a, a2, a }, nameArtist, { a } },
        { "same record twice", { b, a, b, a }, nameArtist, { b, a } },
        { "an exported field differs", { a, a2 }, { u"Name"_s, u"Year"_s }, { a, a2 } },
        { "letter case differs", { a, upper }, nameArtist, { a, upper } },
        { "Disc Count compared when listed", { d1, d2, d1 }, { u"Disc Count"_s }, { d1, d2 } },
        { "empty field order keeps only the first", { b, a, upper }, {}, { b } },
        { "a title naming no field removes nothing", { a, a, a2 }, { u"Name"_s, u"Titel"_s }, { a, a, a2 } },
        { "a title in the wrong letter case names no field", { a, a }, { u"name"_s }, { a, a } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(removeBoth(c.songs, c.fields), c.expected);
    }
}

TEST_F(DuplicateRemovalTest, MatchesThePairwiseLoopOnGeneratedLists)
{
    // Small value sets so that duplicates, near-duplicates and case variants are frequent.
    QRandomGenerator random(20240611);
    // "a" and "A" differ only in case, and the precomposed é and the e with a combining accent
    // look alike but differ, so case folding or normalisation in only one of the routines would
    // make them disagree.
    const QString texts[] = { u""_s, u"a"_s, u"A"_s, u"b"_s, u"\u00e9"_s, u"e\u0301"_s };
    // A value in [0, n); the fixed seed makes the list the same on every run.
    auto pick = [&](int n) { return int(random.bounded(n)); };
    SongList songs;
    for (int i = 0; i < 300; ++i) {
        Song::Values v;
        v.name = texts[pick(6)];
        v.artist = texts[pick(3)];
        v.album = texts[pick(2)];
        v.comments = texts[pick(6)];
        v.kind = texts[pick(2)];
        v.time = pick(3);
        v.rating = pick(6);
        v.year = pick(2) ? 0 : -1;
        v.discNumber = pick(2);
        v.discCount = pick(2);
        // Size takes only INT_MIN or INT_MAX, the two ends of its range.
        v.size = pick(2) ? INT_MIN : INT_MAX;
        songs.append(makeSong(v));
        // About one time in four, a song already in the list is appended again, so the same
        // record, not merely an equal one, appears more than once.
        if (pick(4) == 0)
            songs.append(songs.at(pick(int(songs.size())))); // the same record again
    }
    // Ordinary orders beside a repeated title, Location (never set here, so empty for every song),
    // an unknown title and an empty order.
    const QStringList orders[] = {
        { u"Name"_s },
        { u"Name"_s, u"Artist"_s },
        { u"Artist"_s, u"Time"_s, u"Rating"_s },
        { u"Comments"_s, u"Kind"_s, u"Disc Number"_s, u"Disc Count"_s, u"Size"_s, u"Year"_s },
        { u"Album"_s, u"Album"_s },
        { u"Location"_s },
        { u"Name"_s, u"Artist"_s, u"Album"_s, u"Comments"_s, u"Kind"_s, u"Time"_s, u"Rating"_s, u"Year"_s,
            u"Disc Number"_s, u"Disc Count"_s, u"Size"_s },
        { u"Artist"_s, u"Nonsense"_s },
        {},
    };
    for (const QStringList &fields : orders) {
        SCOPED_TRACE(fields.join(u',').toStdString());
        const SongList result = removeBoth(songs, fields);
        // Only the size is bounded here; agreement between the routines is checked inside
        // removeBoth.
        EXPECT_LE(result.size(), songs.size());
    }
}

// ---- write-error alert and the export write steps

class WriteStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only these three keys get text, so the alert's title, message and button can be compared
        // with known strings.
        Localization::setTable({ { u"WriteErrorTitle"_s, u"Could not save"_s },
            { u"WriteErrorText"_s, u"The file was not written."_s }, { u"OKButtonText"_s, u"OK"_s } });
    }
    void TearDown() override
    {
        // Undoes every lock that took, so no file or folder stays unwritable after the test, even
        // one that failed or was skipped.
        for (const QString &path : std::as_const(m_locked))
            setLocked(path, false);
    }

    // The write steps, and what a front end makes of their failure: the write error's beep and alert.
    bool write(const QString &text, const QString &path, Common::Encoding encoding)
    {
        // On success nothing is told, which expectNoAlert relies on; on failure the same words
        // both build the result and are passed to tellError.
        if (Common::writeExport(text, path, encoding))
            return true;
        const Words words(Localization::table());
        ExportFlow::tellError(ExportResult::writeFailed(words), env.interaction(), words);
        return false;
    }

    void expectOneWriteError()
    {
        // A failed write is expected to give exactly one beep and exactly one alert.
        EXPECT_EQ(env.interaction().beeps, 1);
        ASSERT_EQ(env.interaction().alerts.size(), 1);
        const ScriptedInteraction::Alert &alert = env.interaction().alerts.first();
        EXPECT_EQ(alert.title, u"Could not save"_s);
        EXPECT_EQ(alert.message, u"The file was not written."_s);
        EXPECT_EQ(alert.defaultButton, u"OK"_s);
        // An empty alternate button means the alert offers only OK.
        EXPECT_TRUE(alert.alternateButton.isEmpty());
    }
    void expectNoAlert()
    {
        EXPECT_EQ(env.interaction().beeps, 0);
        EXPECT_TRUE(env.interaction().alerts.isEmpty());
    }

    // Makes `path` unwritable for this process. Permission bits do not stop root, the immutable attribute
    // does; answers false when neither is available here.
    bool lock(const QString &path)
    {
        // The path is recorded as soon as setLocked succeeds, so TearDown undoes the lock even
        // when the check below finds the path still writable and the test skips.
        if (!setLocked(path, true))
            return false;
        m_locked.append(path);
        // access() with W_OK succeeds for root despite permission bits, so this answers whether
        // the lock really holds for this process.
        return ::access(QFile::encodeName(path).constData(), W_OK) != 0;
    }

    static bool setLocked(const QString &path, bool locked)
    {
        // A non-root process removes the owner's write permission; root sets or clears the
        // immutable attribute with chattr instead, and any nonzero exit code, or a chattr that
        // cannot be started, counts as failure.
        if (::geteuid() != 0) {
            const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteUser;
            const QFile::Permissions now = QFile::permissions(path);
            // Only the write bits change; all other permission bits are kept.
            return QFile::setPermissions(path, locked ? now & ~writable : now | writable);
        }
        return QProcess::execute(u"chattr"_s, { locked ? u"+i"_s : u"-i"_s, path }) == 0;
    }

    static QStringList entries(const QString &folder)
    {
        // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
        // would show up.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    CoreEnvironment env;

private:
    QStringList m_locked;
};

TEST_F(WriteStepsTest, WriteErrorBeepsThenShowsOneAlert)
{
    const Words words(Localization::table());
    ExportFlow::tellError(ExportResult::writeFailed(words), env.interaction(), words);
    expectOneWriteError();
}

TEST_F(WriteStepsTest, WritesANewFileInTheChosenEncoding)
{
    // One character Latin-1 holds and one it lacks: Latin-1 turns the euro sign into ?, and ASCII
    // writes both characters as backslash escapes.
    const QString text = u"Bj\u00f6rk \u20ac\n"_s;
    struct Case
    {
        Common::Encoding encoding;
        QByteArray expected;
    };
    const Case cases[] = {
        { Common::Encoding::UTF8, QByteArray("Bj\xc3\xb6rk \xe2\x82\xac\n") },
        { Common::Encoding::Latin1, QByteArray("Bj\xf6rk ?\n") },
        { Common::Encoding::ASCII, QByteArray("Bj\\366rk \\u20ac\n") },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString path = env.path(u"new-%1.txt"_s.arg(n++));
        EXPECT_TRUE(write(text, path, c.encoding));
        EXPECT_EQ(readFileBytes(path), c.expected);
    }
    // Empty text must still create the file, with zero bytes.
    const QString empty = env.path(u"empty.txt"_s);
    EXPECT_TRUE(write(QString(), empty, Common::Encoding::UTF8));
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    expectNoAlert();
}

TEST_F(WriteStepsTest, ReplacesAnExistingWritableFileAtomically)
{
    const QString folder = env.path(u"out"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + u"/list.txt"_s;
    writeFileBytes(target, "old contents\n");
    // A second name for the old file: written in place, it would show the new bytes too; replaced by a new
    // file moved over the target, it keeps the old ones.
    ASSERT_TRUE(::link(QFile::encodeName(target).constData(), QFile::encodeName(folder + u"/old"_s).constData()) == 0);

    EXPECT_TRUE(write(u"new\n"_s, target, Common::Encoding::UTF8));
    EXPECT_EQ(readFileBytes(target), QByteArray("new\n"));
    EXPECT_EQ(readFileBytes(folder + u"/old"_s), QByteArray("old contents\n"));
    EXPECT_EQ(entries(folder), (QStringList { u"list.txt"_s, u"old"_s })); // no temporary file left behind
    expectNoAlert();
}

TEST_F(WriteStepsTest, LeavesAnUnwritableFileUntouched)
{
    const QString target = env.path(u"locked.txt"_s);
    writeFileBytes(target, "keep me\n");
    // Skipped, not failed, when the file cannot be made unwritable, for instance as root without
    // chattr.
    if (!lock(target))
        GTEST_SKIP() << "cannot make a file unwritable here";

    EXPECT_FALSE(write(u"new\n"_s, target, Common::Encoding::UTF8));
    expectOneWriteError();
    // The old bytes must remain, so the failed write must not touch the target.
    EXPECT_EQ(readFileBytes(target), QByteArray("keep me\n"));
}

TEST_F(WriteStepsTest, AlertsWhenTheFolderCannotTakeTheFile)
{
    // A folder that does not exist: nothing is created on the way.
    const QString missing = env.path(u"no/such/folder/list.txt"_s);
    EXPECT_FALSE(write(u"x\n"_s, missing, Common::Encoding::UTF8));
    expectOneWriteError();
    // writeExport must not create the missing parent folders.
    EXPECT_FALSE(QFileInfo::exists(env.path(u"no"_s)));
}

TEST_F(WriteStepsTest, AlertsWhenTheTargetIsAFolder)
{
    const QString folder = env.path(u"a folder.txt"_s);
    ASSERT_TRUE(QDir().mkpath(folder + u"/inside"_s));
    // A folder with content stands where the file should go; it must be neither replaced nor
    // emptied.
    EXPECT_FALSE(write(u"x\n"_s, folder, Common::Encoding::UTF8));
    expectOneWriteError();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(entries(folder), QStringList { u"inside"_s });
    // Of the parent's entries whose names contain "a folder", only the folder itself is left: no
    // temporary file remains beside it.
    EXPECT_EQ(entries(QFileInfo(folder).absolutePath()).filter(u"a folder"_s), QStringList { u"a folder.txt"_s });
}

TEST_F(WriteStepsTest, AlertsInAnUnwritableFolder)
{
    const QString folder = env.path(u"readonly"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFileBytes(folder + u"/list.txt"_s, "old\n");
    // The folder is locked, not the file, so list.txt itself stays writable.
    if (!lock(folder))
        GTEST_SKIP() << "cannot make a folder unwritable here";

    // A new file, and an existing (itself writable) one that cannot be replaced.
    EXPECT_FALSE(write(u"x\n"_s, folder + u"/new.txt"_s, Common::Encoding::UTF8));
    // Replacing the existing file needs a new file in the locked folder, so this write fails too.
    EXPECT_FALSE(write(u"x\n"_s, folder + u"/list.txt"_s, Common::Encoding::UTF8));
    EXPECT_EQ(env.interaction().beeps, 2);
    EXPECT_EQ(env.interaction().alerts.size(), 2);
    // No temporary file was left behind, and list.txt keeps its old bytes.
    EXPECT_EQ(entries(folder), QStringList { u"list.txt"_s });
    EXPECT_EQ(readFileBytes(folder + u"/list.txt"_s), QByteArray("old\n"));
}

} // namespace
