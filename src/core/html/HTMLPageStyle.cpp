/*
 * Maps page styles to and from the words "classic" and "modern"; parse matches exactly and
 * case-sensitively.
 */
#include "HTMLPageStyle.h"

using namespace Qt::StringLiterals;

namespace HTMLPageStyle {

std::optional<HTMLOptions::PageStyle> parse(QStringView word)
{
    if (word == "classic"_L1)
        return HTMLOptions::PageStyle::Classic;
    if (word == "modern"_L1)
        return HTMLOptions::PageStyle::Modern;
    return std::nullopt;
}

HTMLOptions::PageStyle fromWord(QStringView word)
{
    return parse(word).value_or(HTMLOptions::PageStyle::Classic);
}

QLatin1StringView word(HTMLOptions::PageStyle style)
{
    return style == HTMLOptions::PageStyle::Modern ? "modern"_L1 : "classic"_L1;
}

} // namespace HTMLPageStyle
