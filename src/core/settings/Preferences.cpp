/*
 * Holds the one table of all 45 settings: for each, the key it is stored under, its kind, its
 * registered default and that default as text. The table is built on first use. Every lookup,
 * every registration and every debug check walks it in order. The typed shorthands read the
 * standard store, after a debug-only check that the key is a setting of the kind read.
 */
#include "Preferences.h"

#include "core/platform/UserDefaults.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Preferences {

namespace {

// An array setting is always registered as an empty list, and its default text goes unused; every
// other kind registers its default text as a QString.
Key key(QLatin1StringView stored, Kind kind, QLatin1StringView defaultText)
{
    const QVariant registered = kind == Kind::StringArray ? QVariant(QStringList()) : QVariant(QString(defaultText));
    return Key { stored, kind, registered, defaultText };
}

} // namespace

// Built once, on the first call, as a function-local static. The 45 must match the header, and a
// list with fewer rows would be padded with keys whose stored key is empty.
const std::array<Key, 45> &keys()
{
    // Booleans and numbers are registered as the strings "YES", "NO" and "0": the typed reads turn them into
    // values, and the controls store real booleans and integers later on.
    static const std::array<Key, 45> table = {
        key(prLastSaveDir, Kind::String, "~"_L1),
        key(prMusicDataFolder, Kind::String, "~/Music/iTunes"_L1),
        key(prMusicFolderPath, Kind::String, ""_L1),
        key(prWebServerPath, Kind::String, ""_L1),
        key(prSortOrder, Kind::StringArray, ""_L1),
        key(prFieldOrder, Kind::StringArray, ""_L1),
        key(priTunesOrdering, Kind::Boolean, "NO"_L1),
        key(prHTMLRemoveDupes, Kind::Boolean, "NO"_L1),
        key(prHTMLOddColor, Kind::String, "e7e7e7"_L1),
        key(prHTMLEvenColor, Kind::String, "FFFFFF"_L1),
        key(prHTMLBGColor, Kind::String, "FFFFFF"_L1),
        key(prHTMLTextColor, Kind::String, "000000"_L1),
        key(prHTMLAddWebServerLinks, Kind::Boolean, "NO"_L1),
        key(prHTMLHeader, Kind::String, ""_L1),
        key(prHTMLUseStars, Kind::Boolean, "NO"_L1),
        key(prHTMLMaxSongsPerFile, Kind::Integer, "0"_L1),
        key(prHTMLMaxAlbumsPerFile, Kind::Integer, "0"_L1),
        key(prHTMLFontSize, Kind::Integer, "0"_L1),
        key(prHTMLShouldNumberRows, Kind::Boolean, "YES"_L1),
        key(prHTMLAlbumBased, Kind::Boolean, "NO"_L1),
        key(prHTMLPageStyle, Kind::String, "classic"_L1),
        key(prDTEncoding, Kind::String, "UTF-8"_L1),
        key(prDTRemoveDupes, Kind::Boolean, "NO"_L1),
        key(prDTPadding, Kind::Boolean, "NO"_L1),
        key(prDTDelimiter, Kind::Integer, "0"_L1),
        key(prDTHeaderRow, Kind::Boolean, "NO"_L1),
        key(prPPMappings, Kind::StringArray, ""_L1),
        key(prPPPaths, Kind::String, "absolute"_L1),
        key(prPPDir, Kind::String, ""_L1),
        key(prPPSeparator, Kind::String, "auto"_L1),
        key(prPPUnicode, Kind::String, "nfc"_L1),
        key(prPPLineEnd, Kind::String, "lf"_L1),
        key(prPPStreams, Kind::String, "skip"_L1),
        key(prPPExtension, Kind::String, "m3u8"_L1),
        key(prPPTarget, Kind::String, "generic"_L1),
        key(prMusicFolders, Kind::StringArray, ""_L1),
        key(prRecentLibraries, Kind::StringArray, ""_L1),
        key(prWindowGeometry, Kind::String, ""_L1),
        key(prLastTab, Kind::Integer, "0"_L1),
        key(prLastPlaylist, Kind::String, ""_L1),
        key(prExportAllFolder, Kind::String, ""_L1),
        key(prExportAllFormat, Kind::String, ""_L1),
        key(prExportAllPlaylists, Kind::StringArray, ""_L1),
        key(prDeviceCopyFolder, Kind::String, ""_L1),
        key(prDeviceCopyKeepLayout, Kind::Boolean, "NO"_L1),
    };
    return table;
}

// A case-sensitive linear scan that returns the first match. The pointer points into the static
// table, so it stays valid for the whole run; null means no setting has that key.
const Key *findKey(QLatin1StringView storedKey)
{
    for (const Key &k : keys()) {
        if (k.storedKey == storedKey)
            return &k;
    }
    return nullptr;
}

// The same scan for a key held as a QString, the form in which SettingsValues::object gets keys
// from a value map.
const Key *findKey(const QString &storedKey)
{
    for (const Key &k : keys()) {
        if (storedKey == k.storedKey)
            return &k;
    }
    return nullptr;
}

void registerDefaults(UserDefaults &store)
{
    // One map with a default for every row, handed to the store in a single call.
    QVariantMap defaults;
    for (const Key &k : keys())
        defaults.insert(QString(k.storedKey), k.registeredDefault);
    store.registerDefaults(defaults);
}

namespace {

// A read of the wrong kind still gives a value (the store converts), so the mistake would go unseen.
[[maybe_unused]] bool isSettingOfKind(QLatin1StringView storedKey, Kind kind)
{
    // An unknown key also gives false, so a misspelt key trips the assertion just as a wrong kind
    // does. The function is marked maybe_unused because Q_ASSERT_X expands to nothing in a release
    // build.
    const Key *const k = findKey(storedKey);
    return k && k->kind == kind;
}

} // namespace

QString stringFor(QLatin1StringView key)
{
    Q_ASSERT_X(isSettingOfKind(key, Kind::String), "Preferences::stringFor", "not a string setting");
    // Reads whatever store is installed as standard at the time of the call, so the read must
    // happen inside the scope that installed it.
    return UserDefaults::standardUserDefaults().stringForKey(QString(key));
}

bool boolFor(QLatin1StringView key)
{
    Q_ASSERT_X(isSettingOfKind(key, Kind::Boolean), "Preferences::boolFor", "not a boolean setting");
    return UserDefaults::standardUserDefaults().boolForKey(QString(key));
}

qint64 integerFor(QLatin1StringView key)
{
    Q_ASSERT_X(isSettingOfKind(key, Kind::Integer), "Preferences::integerFor", "not an integer setting");
    return UserDefaults::standardUserDefaults().integerForKey(QString(key));
}

} // namespace Preferences
