#pragma once

#include "core/fast/Parallel.h"

#include <QList>
#include <utility>
#include <vector>

namespace SongSort {

namespace detail {

// One pass of the merge sort below: the runs of `width` that start in [from, to) merged pairwise from `a`
// into `b`. Only `compare(a, b) > 0` takes the right element first, so equal (or inconsistent) answers keep
// the left one: stable, and bounded.
template<typename T, typename Compare>
void mergeRuns(std::vector<T> &a, std::vector<T> &b, qsizetype from, qsizetype to, qsizetype width, Compare &compare)
{
    const qsizetype n = qsizetype(a.size());
    for (qsizetype lo = from; lo < to; lo += 2 * width) {
        const qsizetype mid = std::min(lo + width, n);
        const qsizetype hi = std::min(lo + 2 * width, n);
        qsizetype i = lo, j = mid, k = lo;
        while (i < mid && j < hi) {
            if (compare(a[i], a[j]) > 0)
                b[k++] = std::move(a[j++]);
            else
                b[k++] = std::move(a[i++]);
        }
        while (i < mid)
            b[k++] = std::move(a[i++]);
        while (j < hi)
            b[k++] = std::move(a[j++]);
    }
}

} // namespace detail

template<typename T, typename Compare> void mergeSort(QList<T> &list, Compare compare, bool twoThreads)
{
    const qsizetype n = list.size();
    if (n < 2)
        return;
    // Bottom-up: runs of width 1, 2, 4, ... merged between two buffers.
    std::vector<T> a(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    std::vector<T> b(a.size());
    for (qsizetype width = 1; width < n; width *= 2) {
        // The merges of one pass are independent: on two threads, each takes the runs on one side of a pair
        // boundary near the middle. The merges made are the same, so is the result.
        const qsizetype split = n / 2 / (2 * width) * (2 * width);
        Parallel::run(
            twoThreads && split > 0, [&] { detail::mergeRuns(a, b, split, n, width, compare); },
            [&] { detail::mergeRuns(a, b, 0, split, width, compare); });
        a.swap(b);
    }
    for (qsizetype i = 0; i < n; ++i)
        list[i] = std::move(a[i]);
}

} // namespace SongSort
