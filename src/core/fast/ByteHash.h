#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstring>

// A quick hash of a short run of bytes, such as a key or a name, for the open-addressing tables of the
// property-list reader and the library. Not for anything an attacker could aim at a table of fixed size: the
// tables grow with what they hold.
namespace ByteHash {

inline quint64 of(const char *p, std::size_t n)
{
    constexpr quint64 k = 0x9E3779B97F4A7C15ull;
    quint64 h = quint64(n) * k;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    if (n) {
        quint64 w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * k;
    }
    h ^= h >> 32;
    return h * k;
}

} // namespace ByteHash
