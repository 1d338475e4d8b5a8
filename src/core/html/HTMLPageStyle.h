#pragma once

#include "HTMLOptions.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <optional>

// The page styles by the words the settings store and the command line take: "classic" and "modern".
namespace HTMLPageStyle {

// The style `word` names; nothing for another word.
std::optional<HTMLOptions::PageStyle> parse(QStringView word);
// The style the setting's `word` names; classic for any other word, so that a stray setting never changes
// what existing pages look like.
HTMLOptions::PageStyle fromWord(QStringView word);
QLatin1StringView word(HTMLOptions::PageStyle style);

} // namespace HTMLPageStyle
