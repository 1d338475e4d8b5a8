#pragma once

#include <QString>
#include <QStringView>

// Which texts a Unicode normalisation gives back unchanged, told a code unit at a time from Qt's own character
// tables. Normalising is costly and most names need none: plain Latin, Greek, Cyrillic, kana, Han and Hangul
// names are already composed.
class UnicodeForms
{
public:
    UnicodeForms() = delete;

    // True when `text.normalized(form)` is certainly `text`: every character in it is its own normal form and
    // stays so whatever stands next to it (no combining mark, nothing that decomposes in a decomposed form or
    // joins the character before it in a composed one). False when the text may change, and for a character
    // outside the Basic Multilingual Plane. The compatibility forms are only known to leave text below U+00A0.
    static bool unchangedBy(QStringView text, QString::NormalizationForm form);
};
