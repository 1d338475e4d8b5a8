#pragma once

#include <QString>
#include <optional>

// The contrast of two colours as WCAG 2 defines it, for the colours the pages take (six hexadecimal digits).
class ColourContrast
{
public:
    ColourContrast() = delete;

    // What WCAG AA asks of body text against its background.
    static constexpr double minimumForText = 4.5;

    // From 1 (the same luminance) to 21 (black on white); nothing when either is no colour.
    static std::optional<double> ratio(const QString &first, const QString &second);
    // Whether text in `text` on `background` is readable by the AA rule; true when either is no colour, as
    // the pages then use the defaults, which are.
    static bool meetsAA(const QString &text, const QString &background);
};
