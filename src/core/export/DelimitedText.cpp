#include "DelimitedText.h"

#include "Common.h"
#include "DelimitedTextItems.h"
#include "ExportStream.h"
#include "core/fast/Prefetch.h"
#include "core/fast/ShortCopy.h"
#include "core/fields/FieldVocabulary.h"
#include "core/library/SongSort.h"
#include "core/text/kwStringMethods.h"

#include <QHash>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// How the values of one export are written, from the chosen delimiter item.
struct Style
{
    bool csv; // quoted where needed, line breaks kept, times as h:mm:ss
    bool tabDelimited; // a tab inside a value would start a new column
};

void appendDiscPart(QString &line, int value)
{
    if (value > 0)
        kwStringMethods::appendDecimal(value, line);
    else
        line += u'?';
}

// A value that cannot be quoted is laid flat on its line: line breaks, and tabs between tab-delimited columns,
// become spaces. Any other delimiter inside a value stays as it is, as it always has.
QString flattened(const QString &value, Style style)
{
    QString flat = kwStringMethods::withoutLineBreaks(value);
    if (style.tabDelimited && flat.contains(u'\t'))
        flat.replace(u'\t', u' ');
    return flat;
}

// RFC 4180: a field with a comma, a double quote or a line break goes inside double quotes, its quotes doubled.
// Spaces at either end are part of the field and need no quotes.
void appendCSVField(QString &line, const QString &value)
{
    const bool needsQuotes = std::any_of(
        value.cbegin(), value.cend(), [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; });
    if (!needsQuotes) {
        line += value;
        return;
    }
    line += u'"';
    for (const QChar c : value) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

// Whether flattened() would change `value`. Nearly every value has nothing to lay flat: one look at its
// characters, and it is written as it is.
bool needsFlattening(const QString &value, Style style)
{
    return std::any_of(value.cbegin(), value.cend(), [&style](QChar c) {
        return c.unicode() <= u'\r' && (c == u'\n' || c == u'\r' || (style.tabDelimited && c == u'\t'));
    });
}

void appendText(QString &line, const QString &value, Style style)
{
    if (style.csv)
        appendCSVField(line, value);
    else if (needsFlattening(value, style))
        line += flattened(value, style);
    else
        line += value;
}

// The size column's text of each byte count met before: sizes repeat across a large library, and making the
// text anew (with its unit looked up) costs far more than finding it.
class SizeTexts
{
public:
    explicit SizeTexts(const Words &words)
        : m_words(words)
    {
    }

    const QString &of(quint32 kilobytes)
    {
        auto it = m_texts.constFind(kilobytes);
        if (it == m_texts.cend())
            it = m_texts.insert(kilobytes, kwStringMethods::kilobytesToMBString(kilobytes, m_words));
        return *it;
    }

private:
    const Words &m_words;
    QHash<quint32, QString> m_texts;
};

void appendValue(QString &line, const Song &song, std::optional<Field> field, Style style, SizeTexts &sizes)
{
    if (!field)
        return; // an entry that names no field: an empty cell, its delimiters still written
    switch (*field) {
    case Field::Name:
    case Field::Artist:
    case Field::Album:
    case Field::Location:
    case Field::Genre:
    case Field::Kind:
    case Field::Composer:
    case Field::Comments:
        appendText(line, FieldVocabulary::textValue(song, *field), style);
        return;
    case Field::Time:
        // "3:18" would be read by a spreadsheet as three hours and eighteen minutes.
        if (style.csv)
            kwStringMethods::appendClockTime(song.getTime(), line);
        else
            kwStringMethods::appendTime(song.getTime(), line);
        return;
    case Field::DiscNumber:
        appendDiscPart(line, song.getDiscNumber());
        line += " of "_L1;
        appendDiscPart(line, song.getDiscCount());
        return;
    case Field::Size:
        // The record keeps the library's byte count in 32 bits; read as unsigned, files of 2 to 4 GiB whose
        // count went past the signed range still show their true size instead of a negative one.
        line += sizes.of(quint32(song.getSize()) / 1024);
        return;
    case Field::SampleRate:
    case Field::BitRate:
    case Field::Rating:
    case Field::PlayCount:
    case Field::TrackNumber:
    case Field::Year:
    case Field::BPM:
        kwStringMethods::appendInt(FieldVocabulary::numberValue(song, *field), line, false);
        return;
    case Field::DiscCount:
        break; // never a column of its own: "Disc Count" is not among the keys the cells are looked up in
    }
}

// Writes straight into the text's own characters, sized ahead: a million songs of twenty cells are forty
// million pieces, and the checks QString::append makes for each cost more than copying their characters.
class Writer
{
public:
    // Writes after what `text` holds, with room made for `expected` more characters (it grows past that).
    Writer(QString &text, qsizetype expected)
        : m_text(text)
    {
        restart(expected);
    }
    // Goes on after what the text holds now (after finish()).
    void restart(qsizetype expected)
    {
        const qsizetype used = m_text.size();
        m_text.resize(used + std::max<qsizetype>(expected, 64));
        m_at = m_text.data() + used;
        m_end = m_text.data() + m_text.size();
    }
    // Cuts the text to what was written.
    void finish() { m_text.resize(written()); }
    qsizetype written() const { return m_at - m_text.constData(); }

    void put(QStringView s)
    {
        if (m_end - m_at < s.size())
            grow(s.size());
        m_at = reinterpret_cast<QChar *>(ShortCopy::chars(reinterpret_cast<char16_t *>(m_at), s));
    }
    // What kwStringMethods::appendInt(value, text, false) appends: nothing for 0.
    void putNumber(int value)
    {
        if (value != 0)
            put(kwStringMethods::Decimal(value).view());
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = m_at - m_text.constData();
        m_text.resize(std::max(used + n, 2 * m_text.size()));
        m_at = m_text.data() + used;
        m_end = m_text.data() + m_text.size();
    }

    QString &m_text;
    QChar *m_at = nullptr;
    QChar *m_end = nullptr;
};

void prefetchRecord(const Song *song)
{
    const char *at = reinterpret_cast<const char *>(song);
    for (std::size_t line = 0; line < sizeof(Song); line += 64)
        prefetch(at + line);
}

bool isPlainNumber(Field field)
{
    switch (field) {
    case Field::SampleRate:
    case Field::BitRate:
    case Field::Rating:
    case Field::PlayCount:
    case Field::TrackNumber:
    case Field::Year:
    case Field::BPM:
        return true;
    default:
        return false;
    }
}

} // namespace

ExportResult DelimitedText::saveDTTo(const QString &path, const Playlist &playlist, const DelimitedTextOptions &options,
    const ExportFields &fields, const Words &words)
{
    ExportStream stream(path, options.encoding);
    makeText(playlist, options, fields, words, &stream);
    return stream.finish() ? ExportResult::wrote(path) : ExportResult::writeFailed(words);
}

QString DelimitedText::makeText(
    const Playlist &playlist, const DelimitedTextOptions &options, const ExportFields &fields, const Words &words)
{
    return makeText(playlist, options, fields, words, nullptr);
}

QString DelimitedText::makeText(const Playlist &playlist, const DelimitedTextOptions &options,
    const ExportFields &exported, const Words &words, ExportStream *stream)
{
    const DelimitedTextItems::Delimiter &item = DelimitedTextItems::delimiterFor(options.delimiter);
    const QChar delimiter = item.character;
    const Style style { item.csv, delimiter == u'\t' };
    // CSV readers would take the spaces as part of the values.
    const bool padding = !item.csv && options.padding;
    const QString lineEnd = item.csv ? u"\r\n"_s : u"\n"_s;
    const QStringList &fieldOrder = exported.fields;

    SongList songs = playlist.getSongs();
    if (!exported.libraryOrder)
        SongSort::sortWithMainSort(songs, exported.sort);
    // After sorting: of songs that agree in every exported field, the one that sorts first stays.
    if (options.removeDupes)
        Common::removeDuplicateSongsFromList(songs, fieldOrder);

    // Each key's field is found once for the whole export.
    const QList<std::optional<Field>> fields = FieldVocabulary::resolveKeys(fieldOrder, FieldVocabulary::exportOrder());

    QString separator;
    if (padding)
        separator = u' ' % delimiter % u' ';
    else
        separator = delimiter;

    QString text;
    // Room for a typical line per song to start with; the text grows in place beyond it. A pass to measure
    // every value first would cost nearly what writing them does: in sorted order each song is a fresh read
    // from memory. Written to a stream, the text is handed over a piece at a time.
    const qsizetype lineSize = fields.size() * (separator.size() + 12) + lineEnd.size();
    const qsizetype size = stream ? ExportStream::pieceSize + 4 * lineSize : songs.size() * lineSize;
    SizeTexts sizes(words);
    // Each field's title in the export's words; an entry that names no field as it stands: it heads the empty
    // column it keeps.
    if (options.headerRow) {
        for (qsizetype j = 0; j < fieldOrder.size(); ++j) {
            appendText(text, FieldVocabulary::titleOf(fieldOrder[j], words), style);
            if (j + 1 < fieldOrder.size())
                text += separator;
        }
        text += lineEnd;
    }
    // The texts and plain numbers are written at once; every other cell is made as it always is, in a small
    // text of its own, and then copied.
    enum class Cell { Empty, Text, Number, Other };
    QList<Cell> cells;
    for (const std::optional<Field> &field : fields) {
        if (!field)
            cells.append(Cell::Empty);
        else if (!style.csv && FieldVocabulary::info(*field).isText)
            cells.append(Cell::Text);
        else if (isPlainNumber(*field))
            cells.append(Cell::Number);
        else
            cells.append(Cell::Other);
    }
    QString cell;
    Writer writer(text, size);
    const qsizetype n = songs.size();
    for (qsizetype i = 0; i < n; ++i) {
        const SongPtr &song = songs.at(i);
        // The records are read in sorted order, not in the order they lie in memory: asking for the one after
        // next early hides most of the wait for it.
        if (i + 2 < n)
            prefetchRecord(songs.at(i + 2).get());
        for (qsizetype j = 0; j < fields.size(); ++j) {
            switch (cells[j]) {
            case Cell::Empty:
                break;
            case Cell::Text: {
                const QString &value = FieldVocabulary::textValue(*song, *fields[j]);
                writer.put(needsFlattening(value, style) ? flattened(value, style) : value);
                break;
            }
            case Cell::Number:
                writer.putNumber(FieldVocabulary::numberValue(*song, *fields[j]));
                break;
            case Cell::Other:
                cell.resize(0);
                appendValue(cell, *song, fields[j], style, sizes);
                writer.put(cell);
                break;
            }
            if (j + 1 < fields.size())
                writer.put(separator);
        }
        writer.put(lineEnd);
        if (stream && writer.written() >= ExportStream::pieceSize) {
            writer.finish();
            stream->write(text);
            writer.restart(size);
        }
    }
    writer.finish();
    if (stream)
        stream->write(text);
    return text;
}
