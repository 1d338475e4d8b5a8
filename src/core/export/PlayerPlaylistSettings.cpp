#include "PlayerPlaylistSettings.h"

#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PlayerPlaylistSettings {

namespace {

using Options = PlayerPlaylistOptions;

// The index of the stored word among the key's choices; 0, the default, for a word that is none of them.
qsizetype storedChoice(const SettingsValues &values, QLatin1StringView key)
{
    const QString stored = values.string(key);
    const QList<Choice> choices = choicesFor(key);
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (stored == choices[i].word)
            return i;
    }
    return 0;
}

} // namespace

QList<Choice> choicesFor(QLatin1StringView key)
{
    using namespace Preferences;
    // In the order of the options' enumerations, so that an index is the value.
    if (key == prPPPaths)
        return { { "absolute"_L1, "Absolute"_L1 }, { "relative"_L1, "Relative to the playlist folder"_L1 } };
    if (key == prPPSeparator)
        return { { "auto"_L1, "As the path says"_L1 }, { "/"_L1, "/ (slash)"_L1 }, { "\\"_L1, "\\ (backslash)"_L1 } };
    if (key == prPPUnicode)
        return { { "nfc"_L1, "Composed (NFC)"_L1 }, { "nfd"_L1, "Decomposed (NFD)"_L1 },
            { "asis"_L1, "As in the library"_L1 } };
    if (key == prPPLineEnd)
        return { { "lf"_L1, "LF"_L1 }, { "crlf"_L1, "CR LF"_L1 } };
    if (key == prPPStreams)
        return { { "skip"_L1, "Skip"_L1 }, { "include"_L1, "Include"_L1 } };
    if (key == prPPExtension)
        return { { "m3u8"_L1, ".m3u8"_L1 }, { "m3u"_L1, ".m3u"_L1 } };
    if (key == prPPTarget)
        return { { "generic"_L1, "Any player (my choices)"_L1 }, { "mpd"_L1, "MPD"_L1 },
            { "navidrome"_L1, "Navidrome"_L1 }, { "jellyfin"_L1, "Jellyfin"_L1 }, { "kodi"_L1, "Kodi"_L1 },
            { "vlc"_L1, "VLC"_L1 } };
    return {};
}

QString wordsFor(QLatin1StringView key)
{
    const QList<Choice> choices = choicesFor(key);
    QString words;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (i > 0)
            words += i + 1 == choices.size() ? u" or "_s : u", "_s;
        words += choices[i].word;
    }
    return words;
}

bool isChoice(QLatin1StringView key, const QString &word)
{
    const QList<Choice> choices = choicesFor(key);
    return std::any_of(choices.begin(), choices.end(), [&word](const Choice &c) { return word == c.word; });
}

TargetRules targetRules(const QString &word)
{
    using PathForm = Options::PathForm;
    using Separator = Options::Separator;
    TargetRules rules;
    if (word == "generic"_L1 || !isChoice(Preferences::prPPTarget, word))
        return rules;
    // Each program reads UTF-8 under ".m3u8" without guessing another encoding; MPD alone wants ".m3u" (see below).
    rules.extension = "m3u8"_L1;
    // The mapped root's own separator: "\" is what a server on Windows stores for its files, "/" any other.
    rules.separator = Separator::Automatic;
    if (word == "mpd"_L1) {
        // A stored playlist is "NAME.m3u" at the top of its playlist_directory, and its entries are resolved
        // against the music directory, never the playlist's folder; "/" is the only separator it reads outside
        // Windows.
        rules.extension = "m3u"_L1;
        rules.flat = true;
        rules.pathForm = PathForm::Absolute;
        rules.separator = Separator::Slash;
    } else if (word == "navidrome"_L1) {
        // An uploaded playlist has no folder to resolve a relative entry against.
        rules.pathForm = PathForm::Absolute;
    } else if (word == "vlc"_L1) {
        // VLC turns a plain path into a URL, so "#" starts a fragment, "?" a query and "%" an escape.
        rules.fileUrlsForUrlCharacters = true;
    }
    return rules;
}

void applyTarget(const QString &word, PlayerPlaylistOptions &options)
{
    const TargetRules rules = targetRules(word);
    if (rules.pathForm)
        options.pathForm = *rules.pathForm;
    if (rules.separator)
        options.separator = *rules.separator;
    options.fileUrlsForUrlCharacters = rules.fileUrlsForUrlCharacters;
}

PlayerPlaylistOptions::Mapping mappingOf(const QString &entry)
{
    const qsizetype eq = entry.indexOf(u'=');
    if (eq < 0)
        return { entry, QString() };
    return { entry.left(eq), entry.mid(eq + 1) };
}

QString entryOf(const PlayerPlaylistOptions::Mapping &mapping)
{
    return mapping.from + u'=' + mapping.to;
}

PlayerPlaylistOptions optionsFrom(const SettingsValues &values)
{
    using namespace Preferences;
    Options options;
    for (const QString &entry : values.stringList(prPPMappings))
        options.mappings.append(mappingOf(entry));
    options.pathForm = Options::PathForm(storedChoice(values, prPPPaths));
    options.playlistDir = values.string(prPPDir);
    options.separator = Options::Separator(storedChoice(values, prPPSeparator));
    options.normalization = Options::Normalization(storedChoice(values, prPPUnicode));
    options.lineEnd = Options::LineEnd(storedChoice(values, prPPLineEnd));
    options.includeStreams = storedChoice(values, prPPStreams) == 1;
    applyTarget(values.string(prPPTarget), options);
    return options;
}

QString extensionFrom(const SettingsValues &values)
{
    const TargetRules rules = targetRules(values.string(Preferences::prPPTarget));
    if (!rules.extension.isEmpty())
        return rules.extension;
    return choicesFor(Preferences::prPPExtension).at(storedChoice(values, Preferences::prPPExtension)).word;
}

bool flatFrom(const SettingsValues &values)
{
    return targetRules(values.string(Preferences::prPPTarget)).flat;
}

} // namespace PlayerPlaylistSettings
