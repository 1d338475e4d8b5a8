#pragma once

#include "HTMLLinks.h"
#include "HTMLOptions.h"
#include "core/fields/FieldVocabulary.h"
#include "core/library/Song.h"
#include "core/text/Words.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The table rows of songs, one cell per exported field. Everything a row needs besides the song is worked out
// once for the whole list.
class SongRows
{
public:
    // For the fields `fieldKeys` name, in their order, made as `options` say; the sizes' units in `words`.
    SongRows(const QStringList &fieldKeys, const HTMLOptions &options, const Words &words);

    // The field-list entries of the columns, in order.
    const QStringList &keys() const { return m_keys; }
    // The field of each column; nothing for an entry that names no field.
    const QList<std::optional<Field>> &fields() const { return m_fields; }
    bool numbersRows() const { return m_numberRows; }

    // Row `index` of the whole list: classes and numbers run on over the pages. Modern rows mark the number
    // and name cells for the style sheet and give stars a text alternative; classic rows stay as they were.
    void appendRow(QString &out, const Song &song, qsizetype index) const;

private:
    void appendModernRow(QString &out, const Song &song, qsizetype index) const;
    void appendCell(QString &out, const Song &song, Field field) const;

    QStringList m_keys;
    QList<std::optional<Field>> m_fields;
    bool m_numberRows = false;
    bool m_useStars = false;
    bool m_modern = false;
    qsizetype m_nameColumn = -1; // modern rows: the column kept in view on a narrow screen
    QStringList m_starCells; // modern rows: the stars of each rating 0 to 5, with their text alternative
    HTMLLinks m_links;
    Words m_words;
};
