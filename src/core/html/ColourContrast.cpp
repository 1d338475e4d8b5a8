/*
 * Computes the WCAG contrast of two six-digit hexadecimal colours. Each channel is made linear,
 * the three are weighted into a relative luminance, and the lighter luminance plus 0.05 is divided
 * by the darker one plus 0.05.
 */
#include "ColourContrast.h"

#include "HTMLPage.h"

#include <cmath>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QString &hex)
{
    const uint rgb = hex.toUInt(nullptr, 16);
    return 0.2126 * channel(int((rgb >> 16) & 0xff)) + 0.7152 * channel(int((rgb >> 8) & 0xff))
        + 0.0722 * channel(int(rgb & 0xff));
}

} // namespace

std::optional<double> ColourContrast::ratio(const QString &first, const QString &second)
{
    if (!HTMLPage::isColour(first) || !HTMLPage::isColour(second))
        return std::nullopt;
    const double a = luminance(first);
    const double b = luminance(second);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool ColourContrast::meetsAA(const QString &text, const QString &background)
{
    const std::optional<double> r = ratio(text, background);
    return !r || *r >= minimumForText;
}
