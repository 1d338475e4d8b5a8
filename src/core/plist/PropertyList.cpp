/*
 * Reads XML property lists into a PropertyListDocument and gives read-only access to it through
 * PlistValue handles, each a document pointer plus a node index. readPropertyList opens the path,
 * refuses anything but a regular file, and passes the descriptor to parseFile.
 * readPropertyListFromData passes bytes to parseBytes. Either way, the parsed document is wrapped
 * in a shared PropertyList that owns it. Dict keys live in the document as UTF-8 texts with
 * integer ids, so a lookup first converts the queried text to UTF-8 and resolves it to an id with
 * findKey before it searches a dict. PlistKeyTable resolves several keys to ids once, so that read
 * can fill all of them in one pass over a dict's entries.
 */
#include "PropertyList.h"

#include "PropertyListDocument.h"
#include "PropertyListEncoding.h"
#include "PropertyListReader.h"

#include <QFile>
#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plist_detail;
using namespace Qt::StringLiterals;

namespace {

// Key texts are UTF-8; queries come as UTF-16 or Latin-1 and are converted into a buffer on the stack.
using KeyBuffer = QVarLengthArray<char, 256>;

// Converts UTF-16 to UTF-8 by hand, joining surrogate pairs; encodeUtf8 writes one code point's
// bytes into buf and answers how many it wrote.
bool toUtf8(QStringView text, KeyBuffer &out)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    // Three bytes per UTF-16 unit is the most any unit needs, since a surrogate pair (two units)
    // gives four bytes, so this one reserve covers the whole key.
    out.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            // Example: U+D83D U+DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i then
            // skips the low half that was just consumed.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false; // a lone surrogate: no key of a document can hold it
        }
        char buf[4];
        out.append(buf, qsizetype(encodeUtf8(c, buf)));
    }
    return true;
}

// QString::fromUtf8 drops a byte order mark at the start, but here U+FEFF is a character of the text.
QString decode(const char *p, std::size_t n)
{
    static const char bom[] = "\xEF\xBB\xBF";
    if (n < 3 || std::memcmp(p, bom, 3) != 0)
        return QString::fromUtf8(p, qsizetype(n));
    qsizetype marks = 0;
    while (n >= 3 && std::memcmp(p, bom, 3) == 0) {
        ++marks;
        p += 3;
        n -= 3;
    }
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(p, qsizetype(n));
}

// Latin-1 bytes below 0x80 are already UTF-8, so the key is passed through as is; only when some
// byte is 0x80 or above is every byte re-encoded, e.g. 0xE9 becomes C3 A9. Callers treat an answer
// of 0 as a key the document does not hold.
quint32 findLatin1Key(const PropertyListDocument &doc, QLatin1StringView key)
{
    const char *text = key.data();
    std::size_t size = std::size_t(key.size());
    KeyBuffer utf8;
    if (std::any_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        for (std::size_t i = 0; i < size; ++i) {
            char buf[4];
            utf8.append(buf, qsizetype(encodeUtf8(char32_t(static_cast<unsigned char>(text[i])), buf)));
        }
        text = utf8.constData();
        size = std::size_t(utf8.size());
    }
    return doc.findKey(text, size);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// PlistValue

PlistValue::Type PlistValue::type() const
{
    // A handle with no document gives None, and so does a node of any kind not listed, such as an
    // <integer> whose text did not parse.
    if (!m_doc)
        return Type::None;
    switch (nodeKind(m_doc->node(m_node))) {
    case KindDict:
        return Type::Dict;
    case KindArray:
        return Type::Array;
    case KindString:
        return Type::String;
    case KindSmallInt:
    case KindBigInt:
        return Type::Integer;
    case KindReal:
        return Type::Real;
    case KindDate:
        return Type::Date;
    case KindData:
        return Type::Data;
    case KindTrue:
    case KindFalse:
        return Type::Boolean;
    default:
        return Type::None;
    }
}

qsizetype PlistValue::count() const
{
    if (!m_doc)
        return 0;
    const Node &n = m_doc->node(m_node);
    const quint32 kind = nodeKind(n);
    if (kind != KindDict && kind != KindArray)
        return 0;
    // The count field also carries kIndexedFlag, so that bit is masked off to leave the number of
    // entries.
    return qsizetype(m_doc->container(n).count & ~kIndexedFlag);
}

PlistValue PlistValue::value(QStringView key) const
{
    if (!m_doc || nodeKind(m_doc->node(m_node)) != KindDict)
        return {};
    KeyBuffer utf8;
    if (!toUtf8(key, utf8))
        return {};
    // A key text that appears nowhere in the document gives id 0, so it is refused without
    // scanning this dict.
    const quint32 id = m_doc->findKey(utf8.constData(), std::size_t(utf8.size()));
    if (!id)
        return {};
    const quint32 found = m_doc->lookup(m_doc->node(m_node), id);
    return found == kNoNode ? PlistValue() : PlistValue(m_doc, found);
}

PlistValue PlistValue::value(QLatin1StringView key) const
{
    if (!m_doc || nodeKind(m_doc->node(m_node)) != KindDict)
        return {};
    const quint32 id = findLatin1Key(*m_doc, key);
    if (!id)
        return {};
    const quint32 found = m_doc->lookup(m_doc->node(m_node), id);
    return found == kNoNode ? PlistValue() : PlistValue(m_doc, found);
}

bool PlistValue::keyTextAt(qsizetype i, const char **utf8, std::size_t *size) const
{
    if (!m_doc)
        return false;
    const Node &n = m_doc->node(m_node);
    if (nodeKind(n) != KindDict)
        return false;
    const Container &c = m_doc->container(n);
    if (i < 0 || quint64(i) >= (c.count & ~kIndexedFlag))
        return false;
    // A container's entries are consecutive nodes starting at c.first, so entry i is node c.first
    // + i, and its key id is read from that node.
    m_doc->keyText(nodeKey(m_doc->node(c.first + quint32(i))), utf8, size);
    return true;
}

QString PlistValue::keyAt(qsizetype i) const
{
    const char *text;
    std::size_t size;
    return keyTextAt(i, &text, &size) ? decode(text, size) : QString();
}

QByteArrayView PlistValue::keyUtf8At(qsizetype i) const
{
    const char *text;
    std::size_t size;
    return keyTextAt(i, &text, &size) ? QByteArrayView(text, qsizetype(size)) : QByteArrayView();
}

PlistValue PlistValue::valueAt(qsizetype i) const
{
    if (!m_doc)
        return {};
    const Node &n = m_doc->node(m_node);
    const quint32 kind = nodeKind(n);
    if (kind != KindDict && kind != KindArray)
        return {};
    const Container &c = m_doc->container(n);
    if (i < 0 || quint64(i) >= (c.count & ~kIndexedFlag))
        return {};
    return PlistValue(m_doc, c.first + quint32(i));
}

QString PlistValue::toString() const
{
    if (!m_doc)
        return {};
    const Node &n = m_doc->node(m_node);
    if (nodeKind(n) != KindString)
        return {};
    const char *text;
    std::size_t size;
    m_doc->stringText(n, &text, &size);
    return decode(text, size);
}

QByteArrayView PlistValue::utf8() const
{
    if (!m_doc)
        return {};
    const Node &n = m_doc->node(m_node);
    if (nodeKind(n) != KindString)
        return {};
    const char *text;
    std::size_t size;
    m_doc->stringText(n, &text, &size);
    return QByteArrayView(text, qsizetype(size));
}

int PlistValue::intValue() const
{
    const qint64 v = int64Value();
    // Saturates rather than truncates: 3000000000 gives 2147483647, and -3000000000 gives INT_MIN.
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

qint64 PlistValue::int64Value() const
{
    if (!m_doc)
        return 0;
    const Node &n = m_doc->node(m_node);
    const quint32 kind = nodeKind(n);
    if (kind != KindSmallInt && kind != KindBigInt)
        return 0;
    return m_doc->integer(n);
}

QString PlistValue::stringValue() const
{
    if (!isInteger())
        return {};
    return QString::number(int64Value());
}

bool PlistValue::boolValue() const
{
    if (!m_doc)
        return false;
    const Node &n = m_doc->node(m_node);
    switch (nodeKind(n)) {
    case KindTrue:
        return true;
    case KindSmallInt:
    case KindBigInt:
        // Both integer kinds count as true when they are non-zero; KindFalse and every other kind
        // fall through to false.
        return m_doc->integer(n) != 0;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// PlistKeyTable

PlistKeyTable::PlistKeyTable(const PlistValue &inDocument, std::span<const QLatin1StringView> keys)
    : m_doc(inDocument.m_doc)
    , m_size(qsizetype(keys.size()))
{
    // A slot is stored as k + 1 in a quint8, with 0 reserved for keys not asked for, so fewer than
    // 255 keys keeps k + 1 within 254.
    Q_ASSERT(keys.size() < 255);
    if (!m_doc)
        return;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // A key the document never holds gives id 0 and is skipped, so read can never fill its
        // slot.
        const quint32 id = findLatin1Key(*m_doc, keys[k]);
        if (!id)
            continue;
        // The table is indexed by key id and grows just past the largest id seen; new entries are
        // 0, meaning not asked for.
        if (id >= m_slotOfKey.size())
            m_slotOfKey.resize(std::size_t(id) + 1, 0);
        // If the same key is listed twice in `keys`, the later index overwrites the earlier one,
        // and the earlier slot stays none.
        m_slotOfKey[id] = quint8(k + 1);
    }
}

void PlistKeyTable::read(const PlistValue &dict, PlistValue *values) const
{
    // Every slot starts as none, so a missing key, a wrong document or a non-dict leaves none
    // behind.
    std::fill(values, values + m_size, PlistValue());
    // Key ids mean something only within one document, so a dict from another document is refused.
    if (!m_doc || dict.m_doc != m_doc)
        return;
    const Node &n = m_doc->node(dict.m_node);
    if (nodeKind(n) != KindDict)
        return;
    const Container &c = m_doc->container(n);
    const quint32 count = c.count & ~kIndexedFlag;
    const std::size_t known = m_slotOfKey.size();
    // In document order, so that a later entry of the same key replaces an earlier one.
    for (quint32 i = 0; i < count; ++i) {
        const quint32 id = nodeKey(m_doc->node(c.first + i));
        // An id past the end of the table belongs to a key that was never asked for.
        if (id < known && m_slotOfKey[id])
            values[m_slotOfKey[id] - 1] = PlistValue(m_doc, c.first + i);
    }
}

// ---------------------------------------------------------------------------------------------------------
// PropertyList

PropertyList::PropertyList(std::unique_ptr<PropertyListDocument> doc)
    : m_doc(std::move(doc))
{
}

// Defined here, where PropertyListDocument is complete, so that the unique_ptr can delete it.
PropertyList::~PropertyList() = default;

PlistValue PropertyList::root() const
{
    if (!m_doc)
        return {};
    return m_doc->rootValue();
}

QString PropertyListError::toString() const
{
    if (line <= 0)
        return reason;
    return u"line "_s + QLocale(QLocale::English, QLocale::UnitedStates).toString(line) + u": "_s + reason;
}

std::shared_ptr<const PropertyList> readPropertyList(const QString &path)
{
    return readPropertyList(path, nullptr);
}

std::shared_ptr<const PropertyList> readPropertyList(const QString &path, PropertyListError *error)
{
    // An empty path is reported as CannotOpen without touching the file system.
    if (path.isEmpty()) {
        report(error, ParseError::CannotOpen);
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer, maybe for ever, before the check below can refuse
    // it; a regular file reads the same either way, but the flag is cleared for it all the same.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        report(error, ParseError::CannotOpen);
        return nullptr;
    }
    std::unique_ptr<PropertyListDocument> doc;
    struct stat st;
    // The flags are read before the check below; a failed F_GETFL (negative) also ends in
    // NotAFile.
    const int flags = ::fcntl(fd, F_GETFL);
    // A folder, a device or a pipe is no library.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        doc = parseFile(fd, error);
    else
        report(error, ParseError::NotAFile);
    ::close(fd);
    // doc stays null after NotAFile or a parse failure; the descriptor has already been closed on
    // both paths.
    if (!doc)
        return nullptr;
    return std::make_shared<const PropertyList>(std::move(doc));
}

std::shared_ptr<const PropertyList> readPropertyListFromData(const QByteArray &data)
{
    return readPropertyListFromData(data, nullptr);
}

std::shared_ptr<const PropertyList> readPropertyListFromData(const QByteArray &data, PropertyListError *error)
{
    // The bytes are parsed straight from data's buffer, with the same result and error handling as
    // the file path.
    auto doc = parseBytes(data.constData(), std::size_t(data.size()), error);
    if (!doc)
        return nullptr;
    return std::make_shared<const PropertyList>(std::move(doc));
}
