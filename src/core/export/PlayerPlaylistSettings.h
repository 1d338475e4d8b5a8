#pragma once

#include "PlayerPlaylist.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class SettingsValues;

// The player playlist's options as the settings store them. The command line and the window both read them
// from here, so the file one writes is the file the other writes for the same settings.
namespace PlayerPlaylistSettings {

// One choice of a setting stored as a word: the word is what is stored and what the command line takes, the
// title what the window shows.
struct Choice
{
    QLatin1StringView word;
    QLatin1StringView title;
};

// The choices of a setting stored as a word, the registered default first; empty for any other key.
QList<Choice> choicesFor(QLatin1StringView key);
// The stored words of choicesFor(key), for messages: "absolute or relative".
QString wordsFor(QLatin1StringView key);
bool isChoice(QLatin1StringView key, const QString &word);

// What a player or server reads, as far as a playlist written for it must follow: the choices it makes in place
// of the user's. An option it leaves unset stays the user's, because the program reads every value of it.
struct TargetRules
{
    QLatin1StringView extension; // empty: the user's
    bool flat = false; // every playlist straight in the output folder: the program reads no subfolder
    std::optional<PlayerPlaylistOptions::PathForm> pathForm;
    std::optional<PlayerPlaylistOptions::Separator> separator;
    bool fileUrlsForUrlCharacters = false;
};

// The rules of the target stored as `word` (a choice of the target key); a word that is none is "generic",
// which sets nothing.
TargetRules targetRules(const QString &word);
// `options` as the target stored as `word` makes them.
void applyTarget(const QString &word, PlayerPlaylistOptions &options);

// "OLD=NEW" split at the first "=": an entry without one maps OLD to nothing.
PlayerPlaylistOptions::Mapping mappingOf(const QString &entry);
QString entryOf(const PlayerPlaylistOptions::Mapping &mapping);

// The options as `values` hold them; a stored word that is no choice reads as the default.
PlayerPlaylistOptions optionsFrom(const SettingsValues &values);
// The file type written: "m3u8" or "m3u", the target's where it has one.
QString extensionFrom(const SettingsValues &values);
// Whether --all writes every playlist straight into its folder because the target reads no subfolder.
bool flatFrom(const SettingsValues &values);

} // namespace PlayerPlaylistSettings
