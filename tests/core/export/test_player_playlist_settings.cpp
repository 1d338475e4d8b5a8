// The player playlist's options as the settings store them, which the command line and the window both read.
#include "ExportTestSupport.h"
#include "core/export/PlayerPlaylistSettings.h"
#include "core/settings/Preferences.h"

using namespace Qt::StringLiterals;
using namespace Preferences;

namespace {

using Options = PlayerPlaylistOptions;

TEST(PlayerPlaylistSettingsTest, TheRegisteredDefaultsAreTheOptionsDefaults)
{
    // Each test builds its own environment, so values stored by another test cannot change what is
    // read here.
    CoreEnvironment env;
    const Options read = PlayerPlaylistSettings::optionsFrom(env.store());
    const Options plain;
    EXPECT_TRUE(read.mappings.isEmpty());
    EXPECT_EQ(read.pathForm, plain.pathForm);
    EXPECT_EQ(read.playlistDir, plain.playlistDir);
    EXPECT_EQ(read.separator, plain.separator);
    EXPECT_EQ(read.normalization, plain.normalization);
    EXPECT_EQ(read.lineEnd, plain.lineEnd);
    EXPECT_EQ(read.includeStreams, plain.includeStreams);
    // When nothing is stored, the extension reads as m3u8.
    EXPECT_EQ(PlayerPlaylistSettings::extensionFrom(env.store()), u"m3u8"_s);
    // Each word setting's first choice is its registered default, so an unknown word reads as the default.
    for (const QLatin1StringView key :
        { prPPPaths, prPPSeparator, prPPUnicode, prPPLineEnd, prPPStreams, prPPExtension, prPPTarget }) {
        SCOPED_TRACE(QString(key).toStdString());
        // first() on an empty list is undefined, so this assert stops the case before the next
        // line reads it.
        ASSERT_FALSE(PlayerPlaylistSettings::choicesFor(key).isEmpty());
        // The registered default is looked up by the same key, so the list of choices and the
        // registry must keep the same word first.
        EXPECT_EQ(PlayerPlaylistSettings::choicesFor(key).first().word, findKey(key)->defaultText);
    }
}

TEST(PlayerPlaylistSettingsTest, EveryStoredWordReachesItsOption)
{
    CoreEnvironment env;
    UserDefaults &store = env.store();
    // Three entries: an ordinary one, one whose target holds a second "=", and one with no "=" at
    // all, which must still give a mapping with an empty target.
    store.setObject(
        QStringList { u"/Users/a/Music=/mnt/music"_s, u"C:\\Music=smb://nas/a=b"_s, u"/x"_s }, QString(prPPMappings));
    store.setObject(u"relative"_s, QString(prPPPaths));
    store.setObject(u"/mnt/lists"_s, QString(prPPDir));
    // The stored word is a single backslash character, which chooses Backslash.
    store.setObject(u"\\"_s, QString(prPPSeparator));
    store.setObject(u"nfd"_s, QString(prPPUnicode));
    store.setObject(u"crlf"_s, QString(prPPLineEnd));
    store.setObject(u"include"_s, QString(prPPStreams));
    store.setObject(u"m3u"_s, QString(prPPExtension));

    const Options read = PlayerPlaylistSettings::optionsFrom(store);
    ASSERT_EQ(read.mappings.size(), 3);
    // Split at the first "=" only: a URL may hold one.
    EXPECT_EQ(read.mappings[0].from, u"/Users/a/Music"_s);
    EXPECT_EQ(read.mappings[0].to, u"/mnt/music"_s);
    EXPECT_EQ(read.mappings[1].from, u"C:\\Music"_s);
    EXPECT_EQ(read.mappings[1].to, u"smb://nas/a=b"_s);
    EXPECT_EQ(read.mappings[2].from, u"/x"_s);
    // With no "=" in the entry, the target reads as a null QString.
    EXPECT_EQ(read.mappings[2].to, QString());
    EXPECT_EQ(read.pathForm, Options::PathForm::Relative);
    EXPECT_EQ(read.playlistDir, u"/mnt/lists"_s);
    EXPECT_EQ(read.separator, Options::Separator::Backslash);
    EXPECT_EQ(read.normalization, Options::Normalization::NFD);
    EXPECT_EQ(read.lineEnd, Options::LineEnd::CRLF);
    EXPECT_TRUE(read.includeStreams);
    EXPECT_EQ(PlayerPlaylistSettings::extensionFrom(store), u"m3u"_s);

    // Each word overwrites its key in the same store, so earlier cases stay in the other keys.
    // Choices are matched exactly: "nfd" chooses NFD above, but "NFD" is no choice and reads as
    // the default NFC. Likewise, an empty path word reads as Absolute and "yes" leaves streams
    // off.
    const struct
    {
        QLatin1StringView key;
        const char *word;
        bool isChoice; // otherwise it reads as the default
        bool (*holds)(const Options &);
    } words[] = {
        { prPPSeparator, "/", true, [](const Options &o) { return o.separator == Options::Separator::Slash; } },
        { prPPSeparator, "auto", true, [](const Options &o) { return o.separator == Options::Separator::Automatic; } },
        { prPPUnicode, "asis", true, [](const Options &o) { return o.normalization == Options::Normalization::AsIs; } },
        { prPPUnicode, "NFD", false, [](const Options &o) { return o.normalization == Options::Normalization::NFC; } },
        { prPPPaths, "", false, [](const Options &o) { return o.pathForm == Options::PathForm::Absolute; } },
        { prPPStreams, "yes", false, [](const Options &o) { return !o.includeStreams; } },
    };
    for (const auto &w : words) {
        SCOPED_TRACE(QString(w.key).toStdString() + " = " + w.word);
        store.setObject(QString::fromLatin1(w.word), QString(w.key));
        EXPECT_TRUE(w.holds(PlayerPlaylistSettings::optionsFrom(store)));
        // isChoice is checked apart from reading, so the list of choices and the fallback in
        // optionsFrom have to agree.
        EXPECT_EQ(PlayerPlaylistSettings::isChoice(w.key, QString::fromLatin1(w.word)), w.isChoice);
    }
    // The choices are joined in their order, with ", " between them and " or " before the last,
    // the default first.
    EXPECT_EQ(PlayerPlaylistSettings::wordsFor(prPPSeparator), u"auto, / or \\"_s);
}

// A target overrides only what its program needs; everything else, and every choice under "generic", stays the
// user's. The user here chose what each target might override.
TEST(PlayerPlaylistSettingsTest, ATargetOverridesWhatItsProgramNeeds)
{
    using PathForm = Options::PathForm;
    using Separator = Options::Separator;
    // The user chose relative paths, backslashes and m3u. Both "generic" and an unknown word keep
    // all three. mpd makes the output flat, absolute and slash-separated but keeps m3u. The other
    // targets force m3u8 and the automatic separator: navidrome also forces absolute paths, and
    // vlc turns on file URLs.
    const struct
    {
        const char *target;
        const char *extension;
        bool flat;
        PathForm pathForm;
        Separator separator;
        bool fileUrls;
    } cases[] = {
        { "generic", "m3u", false, PathForm::Relative, Separator::Backslash, false },
        { "not a target", "m3u", false, PathForm::Relative, Separator::Backslash, false },
        { "mpd", "m3u", true, PathForm::Absolute, Separator::Slash, false },
        { "navidrome", "m3u8", false, PathForm::Absolute, Separator::Automatic, false },
        { "jellyfin", "m3u8", false, PathForm::Relative, Separator::Automatic, false },
        { "kodi", "m3u8", false, PathForm::Relative, Separator::Automatic, false },
        { "vlc", "m3u8", false, PathForm::Relative, Separator::Automatic, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        // A fresh environment for each target, so no case reads the target or overrides left by
        // the one before.
        CoreEnvironment env;
        UserDefaults &store = env.store();
        store.setObject(QStringList { u"/Users/a/Music=/srv/music"_s }, QString(prPPMappings));
        store.setObject(u"relative"_s, QString(prPPPaths));
        store.setObject(u"/srv/lists"_s, QString(prPPDir));
        store.setObject(u"\\"_s, QString(prPPSeparator));
        store.setObject(u"nfd"_s, QString(prPPUnicode));
        store.setObject(u"crlf"_s, QString(prPPLineEnd));
        store.setObject(u"m3u"_s, QString(prPPExtension));
        store.setObject(QString::fromLatin1(c.target), QString(prPPTarget));
        const Options read = PlayerPlaylistSettings::optionsFrom(store);
        EXPECT_EQ(PlayerPlaylistSettings::extensionFrom(store), QString::fromLatin1(c.extension));
        // Whether the output is flat is read on its own, not from the options.
        EXPECT_EQ(PlayerPlaylistSettings::flatFrom(store), c.flat);
        EXPECT_EQ(read.pathForm, c.pathForm);
        EXPECT_EQ(read.separator, c.separator);
        EXPECT_EQ(read.fileUrlsForUrlCharacters, c.fileUrls);
        // Never a target's: the rules, the folder, the form and the line ends.
        EXPECT_EQ(read.mappings.size(), 1);
        EXPECT_EQ(read.playlistDir, u"/srv/lists"_s);
        EXPECT_EQ(read.normalization, Options::Normalization::NFD);
        EXPECT_EQ(read.lineEnd, Options::LineEnd::CRLF);
    }
}

TEST(PlayerPlaylistSettingsTest, AnEntryIsTheMappingWrittenBack)
{
    // The round trip keeps an empty target, an "=" inside the target and an empty source exactly
    // as written.
    for (const QString &entry : { u"/a=/b"_s, u"/a="_s, u"/a=x=y"_s, u"=/b"_s }) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_EQ(PlayerPlaylistSettings::entryOf(PlayerPlaylistSettings::mappingOf(entry)), entry);
    }
}

} // namespace
