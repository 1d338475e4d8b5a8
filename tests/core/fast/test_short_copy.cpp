#include "core/fast/ShortCopy.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Every size up to past the largest word pair, at every alignment of source and target within a word: the pairs
// of words overlap inside the copy (17 to 31 bytes, 9 to 15, 5 to 7), meet exactly (32, 16, 8) or give way to
// the byte loop and to memcpy. Bytes around the copy are guards that must stay as they were.
constexpr std::size_t largest = 40;
constexpr std::size_t offsets = 8;
constexpr std::size_t margin = 16;
using Buffer = std::array<char, margin + offsets + largest + margin>;

Buffer pattern(char seed)
{
    Buffer b;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = char(seed + 37 * i);
    return b;
}

TEST(ShortCopy, BytesCopiesAsMemcpyDoes)
{
    const Buffer source = pattern(1);
    for (std::size_t n = 0; n <= largest; ++n) {
        for (std::size_t from = 0; from < offsets; ++from) {
            for (std::size_t to = 0; to < offsets; ++to) {
                SCOPED_TRACE(testing::Message() << "n " << n << ", from +" << from << ", to +" << to);
                Buffer ours = pattern(-5);
                Buffer theirs = ours;
                ShortCopy::bytes(ours.data() + margin + to, source.data() + margin + from, n);
                std::memcpy(theirs.data() + margin + to, source.data() + margin + from, n);
                ASSERT_EQ(ours, theirs);
            }
        }
    }
}

TEST(ShortCopy, CharsCopiesAsMemcpyDoesAndAnswersTheEnd)
{
    std::array<char16_t, margin + offsets + largest + margin> source;
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = char16_t(0xD7FF - 911 * i); // both bytes of each unit differ from their neighbours'
    for (std::size_t n = 0; n <= largest; ++n) {
        for (std::size_t to = 0; to < offsets; ++to) {
            SCOPED_TRACE(testing::Message() << "n " << n << ", to +" << to);
            std::array<char16_t, margin + offsets + largest + margin> ours;
            ours.fill(u'#');
            auto theirs = ours;
            char16_t *const at = ours.data() + margin + to;
            const char16_t *end = ShortCopy::chars(at, QStringView(source.data() + margin + 1, qsizetype(n)));
            std::memcpy(theirs.data() + margin + to, source.data() + margin + 1, n * sizeof(char16_t));
            EXPECT_EQ(end, at + n);
            ASSERT_EQ(ours, theirs);
        }
    }
}

TEST(ShortCopy, SameBytesComparesAsMemcmpDoes)
{
    const Buffer a = pattern(3);
    for (std::size_t n = 0; n <= largest; ++n) {
        for (std::size_t offset = 0; offset < offsets; ++offset) {
            SCOPED_TRACE(testing::Message() << "n " << n << ", offset +" << offset);
            const char *x = a.data() + margin + offset;
            // Equal runs at other alignments, with differences just before and just after them, which must not
            // count.
            Buffer b = pattern(0);
            char *y = b.data() + margin + (offset + 3) % offsets;
            std::memcpy(y, x, n);
            y[-1] = char(~x[-1]);
            y[n] = char(~x[n]);
            ASSERT_TRUE(ShortCopy::sameBytes(x, y, n));
            ASSERT_EQ(std::memcmp(x, y, n), 0);
            // A difference in each position, in the lowest bit and in the sign bit.
            for (std::size_t at = 0; at < n; ++at) {
                for (const char bit : { char(0x01), char(0x80) }) {
                    y[at] = char(x[at] ^ bit);
                    ASSERT_EQ(ShortCopy::sameBytes(x, y, n), std::memcmp(x, y, n) == 0) << "differing at " << at;
                    ASSERT_FALSE(ShortCopy::sameBytes(x, y, n)) << "differing at " << at;
                    y[at] = x[at];
                }
            }
        }
    }
}

} // namespace
