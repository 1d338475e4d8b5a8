// Integers: optional white space, an optional sign, decimal digits, optional white space, within the signed
// 64-bit range. Anything else is kept as a missing value (the entry reads as none), so that one odd number
// does not make the whole library unreadable.

#include "PropertyListBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace plist_detail {

namespace {

// Parses an integer's text; false when it is not a decimal number within the 64-bit range.
bool parseInteger(const char *p, const char *end, qint64 *value)
{
    // White space around the number is trimmed first, and a single sign is then taken, so " -12 "
    // reads as -12; a bare sign or blank text leaves p == end and fails.
    while (p < end && isSpace(*p))
        ++p;
    while (end > p && isSpace(end[-1]))
        --end;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end)
        return false;
    // Accumulate the magnitude as unsigned, so that the most negative value fits.
    const quint64 limit
        = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; p < end; ++p) {
        // Unsigned subtraction wraps any character below '0' to a huge value, so this one
        // comparison rejects every non-digit, including a second sign.
        const unsigned d = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (d > 9)
            return false;
        // magnitude * 10 + d stays within limit exactly when magnitude <= (limit - d) / 10. With
        // "9223372036854775808", the last step has magnitude 922337203685477580 and d = 8: the
        // positive limit gives 922337203685477579 and fails, while the negative limit gives
        // 922337203685477580 and passes.
        if (magnitude > (limit - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
    }
    *value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

} // namespace

bool PropertyListBuilder::fail(const char *at, ParseError e)
{
    return failAt(m_source.offsetOf(at), e);
}

// Only one failure is ever stored, because every handler returns this false and run stops at the
// first false.
bool PropertyListBuilder::failAt(quint64 offset, ParseError e)
{
    m_failure = Failure { e, offset };
    return false;
}

Q_ALWAYS_INLINE bool PropertyListBuilder::startElement(const Token &t)
{
    // Only the outermost element may be <plist>. An empty <plist/> opens no frame and sets no
    // root, so the run later fails with NoValue.
    if (t.elem == EPlist) {
        if (!m_frames.empty())
            return fail(t.at, ParseError::NestedPlist);
        if (!t.empty)
            m_frames.push_back(Frame { quint32(m_scratch.size()), 0, 0, 0, EPlist, false, m_source.offsetOf(t.at) });
        return true;
    }
    quint32 key;
    // beginValue takes the enclosing dict's pending key, or claims the root slot, and rejects a
    // value where none may stand.
    if (!beginValue(t, &key))
        return false;
    // An empty <dict/> or <array/> becomes a container with no entries straight away and needs no
    // frame.
    if (t.empty) {
        quint32 index;
        if (!m_doc->addEmptyContainer(&index))
            return fail(t.at, ParseError::TooLarge);
        place(Node { key << kKindBits | (t.elem == EDict ? KindDict : KindArray), index });
        return true;
    }
    // The frame stores its scratch start as a quint32, so a scratch at or past this size cannot be
    // recorded.
    if (m_scratch.size() >= 0xFFFFFFFFu)
        return fail(t.at, ParseError::TooLarge);
    m_frames.push_back(Frame { quint32(m_scratch.size()), key, 0, 0, t.elem, false, m_source.offsetOf(t.at) });
    return true;
}

Q_ALWAYS_INLINE bool PropertyListBuilder::endElement(const Token &t)
{
    if (m_frames.empty())
        return fail(t.at, ParseError::StrayEndTag);
    const Frame f = m_frames.back();
    if (t.elem != f.elem)
        return fail(t.at, ParseError::MismatchedEndTag);
    if (f.elem == EDict && f.pendingKey)
        return fail(t.at, ParseError::KeyWithoutValue);
    m_frames.pop_back();
    if (f.elem == EPlist) {
        // A plist frame's single value is the scratch node at its start; it becomes the root, and
        // the scratch is cut back.
        if (f.hasValue) {
            m_rootNode = m_scratch[f.scratchStart];
            m_hasRoot = true;
        }
        m_scratch.resize(f.scratchStart);
        return true;
    }
    // The nodes added to scratch since the frame opened are exactly this container's entries, in
    // document order; cutting scratch back afterwards leaves the parent's earlier entries in
    // place.
    const std::size_t count = m_scratch.size() - f.scratchStart;
    quint32 index;
    if (!m_doc->addContainer(m_scratch.data() + f.scratchStart, count, f.elem == EDict, &index))
        return fail(t.at, ParseError::TooLarge);
    m_scratch.resize(f.scratchStart);
    // The container goes into its parent under ownKey, the key that beginValue consumed when the
    // start tag arrived.
    place(Node { f.ownKey << kKindBits | (f.elem == EDict ? KindDict : KindArray), index });
    return true;
}

Q_ALWAYS_INLINE bool PropertyListBuilder::key(const Token &t)
{
    if (m_frames.empty())
        return fail(t.at, ParseError::KeyOutsideDict);
    Frame &f = m_frames.back();
    if (f.elem != EDict)
        return fail(t.at, ParseError::KeyOutsideDict);
    // A second key in a row means the first one never got its value.
    if (f.pendingKey)
        return fail(t.at, ParseError::KeyWithoutValue);
    if (t.size > maxTextBytes)
        return fail(t.at, ParseError::TextTooLong);
    // Dicts of one kind list their keys in the same order (every track: "Track ID", "Name", "Artist"...),
    // so the two keys that followed this one most recently are tried before the hash table (two, as a key
    // that some tracks lack leaves two likely successors).
    const std::size_t at = std::size_t(f.lastKey) * 2;
    // m_nextKey keeps two successor ids for each key id, at lastKey * 2; a fresh frame has lastKey
    // 0, so slot 0 guesses a dict's first key. The table at least doubles when it grows.
    if (at >= m_nextKey.size())
        m_nextKey.resize(std::max<std::size_t>(at + 2, m_nextKey.size() * 2), 0);
    quint32 *next = m_nextKey.data() + at;
    quint32 id;
    if (next[0] && m_doc->keyEquals(next[0], t.text, t.size)) {
        id = next[0];
    } else if (next[1] && m_doc->keyEquals(next[1], t.text, t.size)) {
        id = next[1];
        next[1] = next[0];
        next[0] = id;
    } else {
        // intern answers the id for this text, and that id becomes the first guess while the old
        // first guess moves to second.
        if (!m_doc->intern(t.text, t.size, &id))
            return fail(t.at, ParseError::TooLarge);
        next[1] = next[0];
        next[0] = id;
    }
    // pendingKey is what the next value claims, and lastKey selects the successor guesses for the
    // following key.
    f.pendingKey = id;
    f.lastKey = id;
    return true;
}

Q_ALWAYS_INLINE bool PropertyListBuilder::leaf(const Token &t)
{
    quint32 key;
    if (!beginValue(t, &key))
        return false;
    Node n { key << kKindBits, 0 };
    switch (t.elem) {
    case EString: {
        if (t.size > maxTextBytes)
            return fail(t.at, ParseError::TextTooLong);
        quint32 offset;
        if (!m_doc->storeString(t.text, t.size, &offset))
            return fail(t.at, ParseError::TooLarge);
        n.head |= KindString;
        n.payload = offset;
        break;
    }
    case EInteger: {
        qint64 value;
        if (!parseInteger(t.text, t.text + t.size, &value)) {
            n.head |= KindNone;
        } else if (value >= INT_MIN && value <= INT_MAX) {
            n.head |= KindSmallInt;
            n.payload = quint32(qint32(value));
        } else {
            quint32 index;
            if (!m_doc->storeBigInt(value, &index))
                return fail(t.at, ParseError::TooLarge);
            n.head |= KindBigInt;
            n.payload = index;
        }
        break;
    }
    case ETrue:
    case EFalse:
        // <true> and <false> may contain only white space.
        for (std::size_t i = 0; i < t.size; ++i)
            if (!isSpace(t.text[i]))
                return fail(t.at, ParseError::BooleanWithContent);
        n.head |= t.elem == ETrue ? KindTrue : KindFalse;
        break;
    // For <real>, <date> and the default case only the kind is recorded; the payload stays 0 and
    // the text is not kept.
    case EReal:
        n.head |= KindReal;
        break;
    case EDate:
        n.head |= KindDate;
        break;
    default:
        n.head |= KindData;
        break;
    }
    place(n);
    return true;
}

bool PropertyListBuilder::beginValue(const Token &t, quint32 *key)
{
    // The root start offset is recorded so that a root that is not a dict can be reported where it
    // began.
    if (m_frames.empty()) {
        // The document element itself, without a <plist> around it.
        *key = 0;
        m_rootStart = m_source.offsetOf(t.at);
        return true;
    }
    Frame &f = m_frames.back();
    switch (f.elem) {
    case EDict:
        if (!f.pendingKey)
            return fail(t.at, ParseError::ValueWithoutKey);
        *key = f.pendingKey;
        f.pendingKey = 0;
        return true;
    case EPlist:
        if (f.hasValue)
            return fail(t.at, ParseError::SecondValue);
        f.hasValue = true;
        *key = 0;
        m_rootStart = m_source.offsetOf(t.at);
        return true;
    // Array elements take no key.
    default:
        *key = 0;
        return true;
    }
}

void PropertyListBuilder::place(Node n)
{
    // A value with no enclosing element is itself the root.
    if (m_frames.empty()) {
        m_rootNode = n;
        m_hasRoot = true;
        return;
    }
    m_scratch.push_back(n);
}

// The handlers above are forced inline here: one token costs what one branch of a single loop would.
std::unique_ptr<PropertyListDocument> PropertyListBuilder::run()
{
    if (!m_doc->begin()) {
        failAt(0, ParseError::TooLarge);
        return nullptr;
    }
    Token t;
    for (;;) {
        const Scanner::Next s = m_scanner.next(t);
        if (s == Scanner::Next::End)
            break;
        if (s == Scanner::Next::Fail) {
            m_failure = m_scanner.failure();
            return nullptr;
        }
        bool ok;
        switch (t.type) {
        case Token::Start:
            ok = startElement(t);
            break;
        case Token::End:
            ok = endElement(t);
            break;
        default:
            // Any token that is neither a start nor an end tag is a complete element: either a
            // <key> or a leaf value.
            ok = t.elem == EKey ? key(t) : leaf(t);
            break;
        }
        if (!ok)
            return nullptr;
    }
    if (!m_frames.empty()) {
        // An element still open at the end is reported at the start tag of the innermost one.
        failAt(m_frames.back().start, ParseError::Unclosed);
        return nullptr;
    }
    if (!m_hasRoot) {
        failAt(m_source.endOffset(), ParseError::NoValue);
        return nullptr;
    }
    if (nodeKind(m_rootNode) != KindDict) {
        // The root must be a dict; otherwise the error points at the offset where the root value
        // began.
        failAt(m_rootStart, ParseError::RootNotDict);
        return nullptr;
    }
    if (!m_doc->setRoot(m_rootNode)) {
        failAt(m_source.endOffset(), ParseError::TooLarge);
        return nullptr;
    }
    // Ownership of the document passes to the caller, and m_doc is left null afterwards.
    return std::move(m_doc);
}

} // namespace plist_detail
