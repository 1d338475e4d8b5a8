#pragma once

#include "Song.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace SongSort {

// Stable merge sort driven only by a three-valued comparison (-1, 0, 1). It never assumes the comparison is
// transitive or consistent, so it ends and keeps every element whatever the comparison answers. With
// `twoThreads` the merges of each pass are shared with a second thread, with the same result; `compare` is
// then called on both.
template<typename T, typename Compare> void mergeSort(QList<T> &list, Compare compare, bool twoThreads = false);

// Sorts `songs` with Song::mainSort over `sortKeys`, the field of each sort entry worked out once for the
// whole sort. Songs that compare as the same keep their order.
void sortWithMainSort(SongList &songs, const QStringList &sortKeys);

// Sorts an album with Song::trackNumberSort; songs that compare as the same keep their order.
void sortByTrackNumber(SongList &songs);

} // namespace SongSort

#include "SongSort_impl.h"
