/*
 * Checks the settings store from the outside: which values a fresh store answers from its
 * registered defaults, how the typed readers convert a value stored as another kind, and that each
 * write reaches the file at once with its kind so that a second store over the same file reads it
 * back. It also covers a damaged file being kept aside, a store told not to persist, how JSON
 * texts become stored values, and the typed Preferences readers stopping debug builds when asked
 * for a setting of another kind. Each test builds its own CoreEnvironment, whose store() is the
 * UserDefaults under test. A store opened later on the same file needs
 * Preferences::registerDefaults before its default reads mean anything.
 */
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace P = Preferences;

TEST(Settings, FirstStartReadsRegisteredDefaults)
{
    // A fresh environment has no settings file yet, so every read below is answered by the
    // registered defaults alone.
    CoreEnvironment env;
    UserDefaults &s = env.store();
    EXPECT_TRUE(s.boolForKey(QString(P::prHTMLShouldNumberRows)));
    // Boolean settings whose default is off; each key gets its own trace so that a failure names
    // the key.
    for (auto key : { P::priTunesOrdering, P::prHTMLRemoveDupes, P::prHTMLAddWebServerLinks, P::prHTMLUseStars,
             P::prHTMLAlbumBased, P::prDTRemoveDupes, P::prDTPadding }) {
        SCOPED_TRACE(QString(key).toStdString());
        EXPECT_FALSE(s.boolForKey(QString(key)));
    }
    // Numeric settings default to 0. prDTDelimiter is among them, so it is an integer setting, and
    // the death test below reads it with integerFor without stopping.
    for (auto key : { P::prHTMLMaxSongsPerFile, P::prHTMLMaxAlbumsPerFile, P::prHTMLFontSize, P::prDTDelimiter })
        EXPECT_EQ(s.integerForKey(QString(key)), 0);
    EXPECT_EQ(s.stringForKey(QString(P::prDTEncoding)), u"UTF-8"_s);
    EXPECT_EQ(s.stringForKey(QString(P::prLastSaveDir)), u"~"_s);
    EXPECT_EQ(s.stringForKey(QString(P::prMusicDataFolder)), u"~/Music/iTunes"_s);
    EXPECT_EQ(s.stringForKey(QString(P::prHTMLOddColor)), u"e7e7e7"_s);
    // prFieldOrder must default to an empty string list, while prSortOrder is checked only for its
    // kind.
    EXPECT_EQ(s.objectForKey(QString(P::prFieldOrder)).toStringList(), QStringList());
    EXPECT_EQ(s.objectForKey(QString(P::prSortOrder)).typeId(), QMetaType::QStringList);
    EXPECT_EQ(s.stringListForKey(QString(P::prRecentLibraries)), QStringList());
    // Registered defaults live in memory only.
    EXPECT_TRUE(s.userValues().isEmpty());
    EXPECT_FALSE(QFile::exists(s.filePath()));
    // Text settings and the defaults they read as. A QString() here compares equal to both a null
    // and an empty text, so either kind of default passes.
    const struct
    {
        QLatin1StringView key;
        QString value;
    } words[] = { { P::prPPPaths, u"absolute"_s }, { P::prPPDir, QString() }, { P::prPPSeparator, u"auto"_s },
        { P::prPPUnicode, u"nfc"_s }, { P::prPPLineEnd, u"lf"_s }, { P::prPPStreams, u"skip"_s },
        { P::prPPExtension, u"m3u8"_s }, { P::prWindowGeometry, QString() }, { P::prLastPlaylist, QString() },
        { P::prExportAllFolder, QString() }, { P::prExportAllFormat, QString() },
        { P::prDeviceCopyFolder, QString() } };
    for (const auto &w : words)
        EXPECT_EQ(s.stringForKey(QString(w.key)), w.value) << QString(w.key).toStdString();
    EXPECT_EQ(s.objectForKey(QString(P::prPPMappings)).typeId(), QMetaType::QStringList);
    EXPECT_EQ(s.integerForKey(QString(P::prLastTab)), 0);
    EXPECT_EQ(s.stringListForKey(QString(P::prExportAllPlaylists)), QStringList());
    EXPECT_FALSE(s.boolForKey(QString(P::prDeviceCopyKeepLayout)));
    // The count of registered keys; adding or removing a setting changes it, and this check then
    // fails until the number is updated.
    EXPECT_EQ(P::keys().size(), 45u);
}

TEST(Settings, TypedReadsConvertBetweenKinds)
{
    // stored is written exactly as given with setObject; the other three fields are what the bool,
    // integer and string readers must answer for it.
    struct Case
    {
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        QString asString;
    };
    // The texts YES and NO read as booleans and as 1 and 0, while keeping their own text. Any
    // nonzero integer reads true, so -1 gives true, -1 and "-1". A boolean reads as 1 or 0 in both
    // integer and string form. A text that is no number, like abc, reads false and 0 but keeps its
    // text.
    const Case cases[] = {
        { u"YES"_s, true, 1, u"YES"_s },
        { u"NO"_s, false, 0, u"NO"_s },
        { u"0"_s, false, 0, u"0"_s },
        { u"1"_s, true, 1, u"1"_s },
        { u"-1"_s, true, -1, u"-1"_s },
        { QVariant(true), true, 1, u"1"_s },
        { QVariant(false), false, 0, u"0"_s },
        { QVariant(qint64(50)), true, 50, u"50"_s },
        { QVariant(0), false, 0, u"0"_s },
        { u"abc"_s, false, 0, u"abc"_s },
    };
    CoreEnvironment env;
    // The one key k is overwritten each round, so each case reads only its own value.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        env.store().setObject(c.stored, u"k"_s);
        EXPECT_EQ(env.store().boolForKey(u"k"_s), c.asBool);
        EXPECT_EQ(env.store().integerForKey(u"k"_s), c.asInteger);
        EXPECT_EQ(env.store().stringForKey(u"k"_s), c.asString);
    }
    // A key with neither a stored nor a registered value reads as a null string and as an invalid
    // QVariant.
    EXPECT_TRUE(env.store().stringForKey(u"never-registered"_s).isNull());
    EXPECT_FALSE(env.store().objectForKey(u"never-registered"_s).isValid());
}

TEST(Settings, EveryWriteIsPersistedAtOnceWithItsKind)
{
    CoreEnvironment env;
    UserDefaults &s = env.store();
    // Four writes of three kinds: an integer, a boolean, a text that looks like a number, and a
    // string list.
    s.setInteger(50, QString(P::prHTMLMaxSongsPerFile));
    s.setBool(true, QString(P::prDTPadding));
    s.setObject(u"-1"_s, QString(P::prHTMLFontSize));
    s.setObject(QStringList { u"Name"_s, u"Artist"_s }, QString(P::prFieldOrder));

    // A second store over the same file, as after a crash and restart.
    UserDefaults again(s.filePath());
    // Defaults are registered on the second store as on the first. userValues() at the end still
    // counts only the four written keys, not the defaults.
    P::registerDefaults(again);
    // The integer comes back from the file as a 64-bit integer, not as text, so the file keeps the
    // kind of each value.
    EXPECT_EQ(again.objectForKey(QString(P::prHTMLMaxSongsPerFile)).typeId(), QMetaType::LongLong);
    EXPECT_EQ(again.integerForKey(QString(P::prHTMLMaxSongsPerFile)), 50);
    EXPECT_EQ(again.stringForKey(QString(P::prHTMLMaxSongsPerFile)), u"50"_s);
    EXPECT_EQ(again.objectForKey(QString(P::prDTPadding)).typeId(), QMetaType::Bool);
    // The text "-1" stays a text after the reload, yet integerForKey still converts it to -1.
    EXPECT_EQ(again.objectForKey(QString(P::prHTMLFontSize)), QVariant(u"-1"_s));
    EXPECT_EQ(again.integerForKey(QString(P::prHTMLFontSize)), -1);
    EXPECT_EQ(again.stringListForKey(QString(P::prFieldOrder)), (QStringList { u"Name"_s, u"Artist"_s }));
    // Only what was written is stored.
    EXPECT_EQ(again.userValues().size(), 4);
}

TEST(Settings, DamagedFileIsKeptAsideAndTheStoreStartsFromDefaults)
{
    // Three kinds of damage: JSON cut off inside an object, valid JSON whose top level is an
    // array, and two bytes that are no JSON text.
    for (const QByteArray &damage :
        { QByteArray("{\"HTMLFontSize\": "), QByteArray("[1, 2]"), QByteArray("\xff\xfe") }) {
        SCOPED_TRACE(damage.toStdString());
        // A new environment for each damage, so each round expects the kept copy under the suffix
        // .damaged-1 afresh.
        CoreEnvironment env;
        const QString file = env.path(u"store/settings.json"_s);
        QDir().mkpath(env.path(u"store"_s));
        writeFileBytes(file, damage);

        UserDefaults store(file);
        P::registerDefaults(store);
        EXPECT_EQ(store.stringForKey(QString(P::prDTEncoding)), u"UTF-8"_s);
        // The unreadable file is kept byte for byte under its own name plus .damaged-1.
        EXPECT_EQ(readFileBytes(file + u".damaged-1"_s), damage);

        // The next write makes a file that a new store reads back, and it leaves the kept copy as
        // it was.
        store.setBool(true, QString(P::prDTPadding));
        UserDefaults again(file);
        EXPECT_TRUE(again.boolForKey(QString(P::prDTPadding)));
        EXPECT_EQ(readFileBytes(file + u".damaged-1"_s), damage);
    }
}

TEST(Settings, NonPersistentStoreNeverWrites)
{
    CoreEnvironment env;
    const QString file = env.path(u"ro.json"_s);
    // The file already holds true; the store is told not to persist before it writes false.
    writeFileBytes(file, R"({"DelimitedTextPadding": true})");
    UserDefaults store(file);
    store.setPersistent(false);
    store.setBool(false, QString(P::prDTPadding));
    // The change is in effect in memory, while the file keeps its original bytes.
    EXPECT_FALSE(store.boolForKey(QString(P::prDTPadding)));
    EXPECT_EQ(readFileBytes(file), QByteArray(R"({"DelimitedTextPadding": true})"));
}

TEST(Settings, JsonTextsBecomeStoredValues)
{
    // A text that parses as JSON becomes that value, with a JSON number becoming a 64-bit integer.
    // A text that does not parse, like the encoding name, and the empty text are kept as strings.
    EXPECT_EQ(UserDefaults::valueFromJsonText(u"1"_s), QVariant(qint64(1)));
    EXPECT_EQ(UserDefaults::valueFromJsonText(u"true"_s), QVariant(true));
    EXPECT_EQ(
        UserDefaults::valueFromJsonText(uR"(["Name","Artist"])"_s), QVariant(QStringList { u"Name"_s, u"Artist"_s }));
    EXPECT_EQ(UserDefaults::valueFromJsonText(uR"("quoted")"_s), QVariant(u"quoted"_s));
    EXPECT_EQ(UserDefaults::valueFromJsonText(u"Latin-1 (ISO 8859-1)"_s), QVariant(u"Latin-1 (ISO 8859-1)"_s));
    EXPECT_EQ(UserDefaults::valueFromJsonText(u""_s), QVariant(u""_s));
}

TEST(SettingsDeathTest, TypedReadsOfAnotherKindStopInDebugBuilds)
{
    // A typed reader asked for a key of another kind, or for a key that is not registered at all,
    // stops a debug build with a message naming the kind it expected. A release build is not
    // checked here.
    CoreEnvironment env;
    EXPECT_EQ(P::integerFor(P::prDTDelimiter), 0);
    EXPECT_DEBUG_DEATH(P::boolFor(P::prDTEncoding), "not a boolean setting");
    EXPECT_DEBUG_DEATH(P::integerFor(P::prHTMLUseStars), "not an integer setting");
    EXPECT_DEBUG_DEATH(P::stringFor(P::prSortOrder), "not a string setting");
    EXPECT_DEBUG_DEATH(P::stringFor("NoSuchSetting"_L1), "not a string setting");
}
