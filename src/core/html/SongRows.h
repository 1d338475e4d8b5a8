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

    // Row `index` of the whole list: classes and numbers run on over the pages.
    void appendRow(QString &out, const Song &song, qsizetype index) const;

private:
    void appendCell(QString &out, const Song &song, Field field) const;

    QStringList m_keys;
    QList<std::optional<Field>> m_fields;
    bool m_numberRows = false;
    bool m_useStars = false;
    HTMLLinks m_links;
    Words m_words;
};
