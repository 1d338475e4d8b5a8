/*
 * Writes one table row per song for both page styles. The constructor resolves the field keys once
 * into optional fields. For modern pages it also finds the name column and prebuilds the six star
 * cells. appendRow picks the classic or modern row layout, and both pass each resolved field to
 * appendCell, which formats the song's value. Entries that name no field give empty cells.
 */
#include "SongRows.h"

#include "HTMLEscape.h"
#include "core/text/kwStringMethods.h"

#include <algorithm>

using namespace Qt::StringLiterals;

SongRows::SongRows(const QStringList &fieldKeys, const HTMLOptions &options, const Words &words)
    : m_keys(fieldKeys)
    , m_fields(FieldVocabulary::resolveKeys(fieldKeys, FieldVocabulary::htmlOrder()))
    , m_numberRows(options.numberRows)
    , m_useStars(options.useStars)
    , m_links(HTMLLinks::of(options))
    , m_words(words)
{
    // Classic pages stop here: there is no name column and there are no star cells, and m_modern
    // stays false.
    if (options.pageStyle != HTMLOptions::PageStyle::Modern)
        return;
    m_modern = true;
    // -1 when no field is the name, so no cell gets the class.
    m_nameColumn = m_fields.indexOf(std::optional<Field>(Field::Name));
    const QString label = words.text("%1 of 5 stars"_L1);
    // Entry s holds s filled and 5 − s empty stars, e.g. 3 gives ★★★☆☆ with 3 put into the label,
    // so appendCell only picks one.
    for (int stars = 0; stars <= 5; ++stars) {
        m_starCells.append("<span class=\"stars\" role=\"img\" aria-label=\""_L1 % HTMLEscape::escaped(label.arg(stars))
            % "\">"_L1 % QString(stars, u'\u2605') % QString(5 - stars, u'\u2606') % "</span>"_L1);
    }
}

void SongRows::appendRow(QString &out, const Song &song, qsizetype index) const
{
    if (m_modern) {
        appendModernRow(out, song, index);
        return;
    }
    // Even indexes get "alt", so the list's first row is alt.
    out.append(index % 2 == 0 ? "<tr class=\"alt\">"_L1 : "<tr class=\"nonalt\">"_L1);
    for (qsizetype j = 0; j < m_fields.size(); ++j) {
        // The number cell goes before the first field's cell, so a row with no fields gets no
        // number either.
        if (j == 0 && m_numberRows) {
            out.append("<td>"_L1);
            kwStringMethods::appendDecimal(index + 1, out);
            out.append(".</td>"_L1);
        }
        out.append("<td>"_L1);
        if (m_fields[j])
            appendCell(out, song, *m_fields[j]);
        out.append("</td>"_L1);
    }
    out.append("</tr>\n"_L1);
}

void SongRows::appendModernRow(QString &out, const Song &song, qsizetype index) const
{
    // Unlike classic rows, odd rows carry no class.
    out.append(index % 2 == 0 ? "<tr class=\"alt\">"_L1 : "<tr>"_L1);
    if (m_numberRows && !m_fields.isEmpty()) {
        out.append("<td class=\"num\">"_L1);
        kwStringMethods::appendDecimal(index + 1, out);
        out.append(".</td>"_L1);
    }
    for (qsizetype j = 0; j < m_fields.size(); ++j) {
        out.append(j == m_nameColumn ? "<td class=\"name\">"_L1 : "<td>"_L1);
        if (m_fields[j])
            appendCell(out, song, *m_fields[j]);
        out.append("</td>"_L1);
    }
    out.append("</tr>\n"_L1);
}

void SongRows::appendCell(QString &out, const Song &song, Field field) const
{
    switch (field) {
    case Field::Name:
        m_links.appendLinkedName(out, song);
        break;
    case Field::Artist:
    case Field::Album:
    case Field::Location:
    case Field::Genre:
    case Field::Composer:
    case Field::Kind:
    case Field::Comments:
        HTMLEscape::append(out, FieldVocabulary::textValue(song, field));
        break;
    case Field::Rating:
        // Modern pages take a prebuilt cell; the clamp keeps any stored rating within the
        // six-entry list.
        if (m_useStars && song.getRating() != 0 && m_modern) {
            out.append(m_starCells[std::clamp(song.getRating(), 0, 5)]);
            break;
        }
        if (m_useStars && song.getRating() != 0) {
            // A library holds ratings of 0 to 100, five stars at most; a damaged one must not make a cell of
            // millions of stars.
            out.append(QLatin1StringView("*****", std::clamp(song.getRating(), 0, 5)));
            break;
        }
        // A zero rating, or stars turned off, falls through and writes the rating as a number.
        [[fallthrough]];
    case Field::SampleRate:
    case Field::BitRate:
    case Field::PlayCount:
    case Field::TrackNumber:
    case Field::Year:
    case Field::BPM:
        kwStringMethods::appendInt(FieldVocabulary::numberValue(song, field), out, false);
        break;
    case Field::Time:
        kwStringMethods::appendTime(song.getTime(), out);
        break;
    case Field::DiscNumber:
        // An unknown disc number or count shows as "?", e.g. disc 2 of an unknown count gives "2
        // of ?".
        if (song.getDiscNumber() > 0)
            kwStringMethods::appendInt(song.getDiscNumber(), out, true);
        else
            out.append(u'?');
        out.append(" of "_L1);
        if (song.getDiscCount() > 0)
            kwStringMethods::appendInt(song.getDiscCount(), out, true);
        else
            out.append(u'?');
        break;
    case Field::Size:
        // Bytes become whole kilobytes, truncated, before the megabyte text is made: 5,000,000
        // bytes give 4882.
        HTMLEscape::append(out, kwStringMethods::kilobytesToMBString(quint32(song.getSize() / 1024), m_words));
        break;
    case Field::DiscCount:
        // The disc count gets an empty cell of its own; it already shows in the disc number's
        // cell.
        break;
    }
}
