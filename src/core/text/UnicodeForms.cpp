#include "UnicodeForms.h"

#include <QList>
#include <bitset>

namespace {

// Per code unit, whether it passes through a form whatever its neighbours are.
struct Tables
{
    std::bitset<0x10000> composed; // NFC
    std::bitset<0x10000> decomposed; // NFD
};

Tables build()
{
    // A character that follows the first one in a canonical decomposition may join the character before it
    // when text is composed: a combining mark, a Hangul vowel or final consonant, some vowel signs.
    std::bitset<0x10000> joinsPrevious;
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
        if (QChar::decompositionTag(c) != QChar::Canonical)
            continue;
        const QList<uint> parts = QChar::decomposition(c).toUcs4();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i] < 0x10000)
                joinsPrevious.set(parts[i]);
        }
    }
    Tables tables;
    for (char32_t c = 0; c < 0x10000; ++c) {
        // A combining mark may be reordered or composed; a surrogate is half of a character these tables skip.
        if (QChar::isSurrogate(c) || QChar::combiningClass(c) != 0)
            continue;
        if (QChar::decompositionTag(c) != QChar::Canonical) {
            tables.decomposed.set(c);
            tables.composed.set(c, !joinsPrevious[c]);
        } else if (!joinsPrevious[c]) {
            // It decomposes; composed text keeps it when it is what its parts compose to again.
            const QString alone { QChar(char16_t(c)) };
            tables.composed.set(c, alone.normalized(QString::NormalizationForm_C) == alone);
        }
    }
    return tables;
}

// Built on first use (a few milliseconds), then shared by every thread.
const Tables &tables()
{
    static const Tables built = build();
    return built;
}

// Below this code unit no character changes in the form: under U+0300 every character is composed (the combining
// marks begin there), under U+00C0 none decomposes, under U+00A0 none has a compatibility decomposition.
char16_t firstChangeable(QString::NormalizationForm form)
{
    switch (form) {
    case QString::NormalizationForm_C:
        return 0x300;
    case QString::NormalizationForm_D:
        return 0xC0;
    case QString::NormalizationForm_KC:
    case QString::NormalizationForm_KD:
        break;
    }
    return 0xA0;
}

} // namespace

bool UnicodeForms::unchangedBy(QStringView text, QString::NormalizationForm form)
{
    const char16_t limit = firstChangeable(form);
    const char16_t *units = text.utf16();
    // Most texts have nothing at or above the limit. No early exit, and the answer gathered in a code unit: a loop
    // like that the compiler runs many characters at a time.
    char16_t above = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        above |= char16_t(units[i] >= limit);
    if (!above)
        return true;
    if (form != QString::NormalizationForm_C && form != QString::NormalizationForm_D)
        return false;
    const std::bitset<0x10000> &passes = form == QString::NormalizationForm_C ? tables().composed : tables().decomposed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!passes[units[i]])
            return false;
    }
    return true;
}
