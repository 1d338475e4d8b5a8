// Storage of a property list document: the growable buffers, the interned keys, the hash indexes of large
// dicts, and the lookups over them.

#include "PropertyListDocument.h"

#include "core/fast/ByteHash.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>
#include <utility>

namespace plist_detail {

// Frees the block through release(), which picks munmap or free to match how the block was
// obtained.
RawBuffer::~RawBuffer()
{
    release();
}

// The moved-from buffer is left empty and unmapped, so its own destructor frees nothing a second
// time.
RawBuffer::RawBuffer(RawBuffer &&other) noexcept
    : m_data(other.m_data)
    , m_capacity(other.m_capacity)
    , m_mapped(other.m_mapped)
{
    other.m_data = nullptr;
    other.m_capacity = 0;
    other.m_mapped = false;
}

RawBuffer &RawBuffer::operator=(RawBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

// After this the buffer is empty and unmapped, so a later reserve() starts from nothing, as a
// fresh buffer does.
void RawBuffer::release()
{
    if (m_mapped)
        munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

bool RawBuffer::reserve(std::size_t bytes, std::size_t used)
{
    // A buffer never shrinks: a request no larger than the capacity keeps the block as it is.
    if (bytes <= m_capacity)
        return true;
#if defined(__linux__)
    // On Linux, requests of 2 MiB and more get an anonymous mapping rounded up to a multiple of 2
    // MiB: a request of 5 MiB maps 6 MiB.
    constexpr std::size_t kLarge = std::size_t(2) << 20;
    if (bytes >= kLarge) {
        const std::size_t size = (bytes + kLarge - 1) & ~(kLarge - 1);
        void *p;
        if (m_mapped) {
            // A mapped block grows with mremap, which may move it but keeps its pages. `used` is
            // copied only when leaving malloc memory.
            p = mremap(m_data, m_capacity, size, MREMAP_MAYMOVE);
        } else {
            p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED && used)
                std::memcpy(p, m_data, used);
        }
        if (p == MAP_FAILED)
            return false;
        // The malloc block is freed only once the mapping exists, so a failed mmap leaves the old
        // contents and capacity untouched.
        if (!m_mapped)
            std::free(m_data);
        m_data = static_cast<char *>(p);
        m_capacity = size;
        m_mapped = true;
        return true;
    }
#endif
    Q_UNUSED(used);
    // On Linux a mapped buffer never gets here, since its capacity is at least 2 MiB and so is any
    // larger request. realloc keeps the contents and leaves the old block valid on failure.
    void *p = std::realloc(m_data, bytes);
    if (!p)
        return false;
    m_data = static_cast<char *>(p);
    m_capacity = bytes;
    return true;
}

quint32 hashKey(const char *p, std::size_t n)
{
    // Only the bits above the low 32 are kept as the key hash; callers take a slot from its low
    // bits with a power-of-two mask.
    return quint32(ByteHash::of(p, n) >> 32);
}

} // namespace plist_detail

using namespace plist_detail;

quint32 PropertyListDocument::findKey(const char *utf8, std::size_t size) const
{
    const quint32 h = hashKey(utf8, size);
    const quint32 mask = quint32(m_keySlots.size() - 1);
    // Linear probing from the hash's slot. intern() keeps the table at most half full, so every
    // miss reaches an empty slot and the loop ends.
    for (quint32 slot = h & mask;; slot = (slot + 1) & mask) {
        const KeySlot &k = m_keySlots[slot];
        if (!k.id)
            return 0;
        if (k.hash == h && keyEquals(k.id, utf8, size))
            return k.id;
    }
}

quint32 PropertyListDocument::lookup(const Node &dict, quint32 id) const
{
    const Container &c = m_containers[dict.payload];
    // The BigDict records are found by binary search, which works because buildIndex appends them
    // in rising container order. Each table slot holds an entry's position plus one, with 0 for
    // empty.
    if (c.count & kIndexedFlag) {
        const auto it = std::lower_bound(m_bigDicts.begin(), m_bigDicts.end(), dict.payload,
            [](const BigDict &b, quint32 container) { return b.container < container; });
        const quint32 *table = m_indexPool.data() + it->slots;
        for (quint32 slot = (id * 0x9E3779B1u) & it->mask;; slot = (slot + 1) & it->mask) {
            const quint32 at = table[slot];
            if (!at)
                return kNoNode;
            if (nodeKey(m_nodes[c.first + at - 1]) == id)
                return c.first + at - 1;
        }
    }
    // Backwards, so that the last of duplicate keys wins.
    const Node *entries = m_nodes.data() + c.first;
    for (quint32 i = c.count; i-- > 0;)
        if (nodeKey(entries[i]) == id)
            return c.first + i;
    return kNoNode;
}

bool PropertyListDocument::begin()
{
    // Offset 0 holds one zero byte, a varint length of 0, so stringText on payload 0 reads the
    // empty text. The key table's size must stay a power of two for the masks.
    if (!m_text.push(0)) // offset 0: the empty text
        return false;
    m_keySlots.assign(1024, KeySlot {});
    return true;
}

bool PropertyListDocument::intern(const char *p, std::size_t n, quint32 *id)
{
    const quint32 h = hashKey(p, n);
    const quint32 mask = quint32(m_keySlots.size() - 1);
    quint32 slot = h & mask;
    for (;; slot = (slot + 1) & mask) {
        const KeySlot &k = m_keySlots[slot];
        if (!k.id)
            break;
        if (k.hash == h && keyEquals(k.id, p, n)) {
            *id = k.id;
            return true;
        }
    }
    // Ids start at 1 because 0 marks an empty slot. kMaxKeyId keeps an id within the bits above
    // the 4 kind bits of Node::head.
    const std::size_t newId = std::size_t(m_keyCount) + 1;
    if (newId > kMaxKeyId || m_keyBytes.size() + n >= 0xFFFFFFFFu)
        return false;
    m_keyBytes.insert(m_keyBytes.end(), p, p + n);
    // Each key's end offset is appended, so key k spans from offset k-1 to offset k; the leading 0
    // starts key 1.
    m_keyOffsets.push_back(quint32(m_keyBytes.size()));
    m_keySlots[slot] = KeySlot { quint32(newId), h };
    m_keyCount = quint32(newId);
    // The table doubles once it is more than half full: with 1024 slots, the 513th key grows it to
    // 2048.
    if (newId * 2 > m_keySlots.size())
        growKeySlots();
    *id = quint32(newId);
    return true;
}

void PropertyListDocument::growKeySlots()
{
    // Reinsertion uses the stored hashes, so no key text is hashed again; ids and their slots'
    // contents are unchanged.
    std::vector<KeySlot> slots(m_keySlots.size() * 2);
    const quint32 mask = quint32(slots.size() - 1);
    for (const KeySlot &k : m_keySlots) {
        if (!k.id)
            continue;
        quint32 slot = k.hash & mask;
        while (slots[slot].id)
            slot = (slot + 1) & mask;
        slots[slot] = k;
    }
    m_keySlots.swap(slots);
}

bool PropertyListDocument::storeString(const char *p, std::size_t n, quint32 *offset)
{
    if (!n) {
        *offset = 0;
        return true;
    }
    const std::size_t at = m_text.size();
    // The 10 spare bytes cover the longest varint prefix of a 64-bit length, so every offset fits
    // in 32 bits.
    if (at + n + 10 >= 0xFFFFFFFFu)
        return false;
    std::size_t prefixSize = 1;
    // The prefix is 7 bits per byte, low bits first, with the top bit set on all but the last. For
    // n = 300 it is 2 bytes, 0xAC and 0x02.
    for (std::size_t length = n; length >= 0x80; length >>= 7)
        ++prefixSize;
    char *where = m_text.extend(prefixSize + n);
    if (!where)
        return false;
    std::size_t length = n;
    for (; length >= 0x80; length >>= 7)
        *where++ = char(length | 0x80);
    *where++ = char(length);
    ShortCopy::bytes(where, p, n);
    *offset = quint32(at);
    return true;
}

bool PropertyListDocument::storeBigInt(qint64 value, quint32 *index)
{
    if (m_bigInts.size() >= 0xFFFFFFFFu)
        return false;
    m_bigInts.push_back(value);
    *index = quint32(m_bigInts.size() - 1);
    return true;
}

bool PropertyListDocument::addEmptyContainer(quint32 *index)
{
    // An empty container adds no nodes; its first is simply the current end of the node array.
    if (m_containers.size() >= 0xFFFFFFFFu || !m_containers.push(Container { quint32(m_nodes.size()), 0 }))
        return false;
    *index = quint32(m_containers.size() - 1);
    return true;
}

bool PropertyListDocument::addContainer(const Node *entries, std::size_t count, bool dict, quint32 *index)
{
    const std::size_t first = m_nodes.size();
    // A count must stay below kIndexedFlag, whose bit marks an indexed dict.
    if (first + count >= 0xFFFFFFFFu || count >= kIndexedFlag || m_containers.size() >= 0xFFFFFFFFu)
        return false;
    if (count) {
        Node *where = m_nodes.extend(count);
        if (!where)
            return false;
        std::memcpy(where, entries, count * sizeof(Node));
    }
    Container c { quint32(first), quint32(count) };
    *index = quint32(m_containers.size());
    if (dict && count >= kIndexThreshold) {
        // The index is built over the copied entries, and stores positions relative to first,
        // which lookup() adds back.
        if (!buildIndex(*index, m_nodes.data() + first, quint32(count)))
            return false;
        c.count |= kIndexedFlag;
    }
    return m_containers.push(c);
}

bool PropertyListDocument::buildIndex(quint32 containerIndex, const Node *entries, quint32 count)
{
    // The table is the smallest power of two, at least 64, with at least twice as many slots as
    // entries: 48 entries get 128 slots.
    std::size_t slots = 64;
    while (slots < std::size_t(count) * 2)
        slots *= 2;
    const std::size_t offset = m_indexPool.size();
    if (offset + slots >= 0xFFFFFFFFu)
        return false;
    m_indexPool.resize(offset + slots, 0);
    quint32 *table = m_indexPool.data() + offset;
    const quint32 mask = quint32(slots - 1);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 key = nodeKey(entries[i]);
        quint32 slot = (key * 0x9E3779B1u) & mask;
        for (;;) {
            const quint32 at = table[slot];
            if (!at || nodeKey(entries[at - 1]) == key) {
                table[slot] = i + 1; // a later duplicate replaces the earlier one
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    m_bigDicts.push_back(BigDict { containerIndex, quint32(offset), mask });
    return true;
}

bool PropertyListDocument::setRoot(Node root)
{
    // The root is appended after all container entries, and m_root records its index.
    if (m_nodes.size() >= 0xFFFFFFFFu || !m_nodes.push(root))
        return false;
    m_root = quint32(m_nodes.size() - 1);
    return true;
}
