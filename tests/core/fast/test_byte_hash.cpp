#include "core/fast/ByteHash.h"

#include <QByteArray>
#include <QSet>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every byte of a key counts, the tail after the last whole word included, and so does its length; nothing past
// its end does.
TEST(ByteHash, EveryByteAndTheLengthCountAndNothingElse)
{
    std::array<char, 48> key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = char('a' + i % 26);
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const quint64 h = ByteHash::of(key.data(), n);
        std::array<char, 48> other = key;
        other[n] = '#';
        EXPECT_EQ(ByteHash::of(other.data(), n), h);
        if (n > 0) {
            EXPECT_NE(ByteHash::of(key.data(), n - 1), h);
        }
        for (std::size_t at = 0; at < n; ++at) {
            other = key;
            other[at] = char(other[at] ^ 1);
            EXPECT_NE(ByteHash::of(other.data(), n), h) << "at " << at;
        }
    }
    EXPECT_NE(ByteHash::of("\0", 1), ByteHash::of("", 0));
}

// Keys that differ only a little, as a library's keys and names do, spread over the slots of a table picked by
// the low bits of the hash or of its high half.
TEST(ByteHash, NearKeysSpreadOverTheSlots)
{
    constexpr int keys = 1 << 16;
    constexpr int slots = 1 << 10;
    std::vector<int> low(slots), high(slots);
    QSet<quint64> seen;
    for (int i = 0; i < keys; ++i) {
        const QByteArray key = "Track " + QByteArray::number(i);
        const quint64 h = ByteHash::of(key.constData(), std::size_t(key.size()));
        seen.insert(h);
        ++low[h % slots];
        ++high[(h >> 32) % slots];
    }
    EXPECT_EQ(seen.size(), keys);
    // 64 a slot on average; a hash that left bits of the key out would pile them up.
    EXPECT_LT(*std::max_element(low.begin(), low.end()), 2 * keys / slots);
    EXPECT_LT(*std::max_element(high.begin(), high.end()), 2 * keys / slots);
}

} // namespace
