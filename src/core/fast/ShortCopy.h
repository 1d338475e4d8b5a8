#pragma once

// Copies and comparisons of the few bytes or characters most texts of a library have, done in place. The C
// library's memcpy and memcmp cost a call and a dispatch on the size each, and on x86-64 with glibc their
// wide-register variants took longer than the short copies themselves: the reader and the exporters spent a
// fifth of their time there.

#include <QStringView>
#include <cstddef>
#include <cstring>

namespace ShortCopy {

// Copies n bytes, as two overlapping words of the largest size that fits when n is at most 32.
inline void bytes(char *to, const char *from, std::size_t n)
{
    if (n >= 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// Whether n bytes are the same, compared the same way when n is at most 16.
inline bool sameBytes(const char *a, const char *b, std::size_t n)
{
    const auto same = [a, b, n](auto word) {
        decltype(word) x, y, u, v;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        std::memcpy(&u, a + n - sizeof u, sizeof u);
        std::memcpy(&v, b + n - sizeof v, sizeof v);
        return ((x ^ y) | (u ^ v)) == 0;
    };
    if (n >= 8 && n <= 16)
        return same(quint64());
    if (n >= 4 && n < 8)
        return same(quint32());
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    return std::memcmp(a, b, n) == 0;
}

// Copies `text` to `to` and answers the position after it. A plain loop, which the compiler runs many
// characters at a time.
inline char16_t *chars(char16_t *to, QStringView text)
{
    const char16_t *from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = from[i];
    return to + text.size();
}

} // namespace ShortCopy
