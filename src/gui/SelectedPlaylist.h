#pragma once

#include "core/flow/Worker.h"
#include "core/library/Playlist.h"

#include <functional>
#include <memory>
#include <optional>

class XMLAccessor;

// The playlist chosen in the selector, read from the library: a small one at once, a large one by the worker
// while the window stays usable. What it replaces may hold the last references to a great many songs, and is
// let go of on the worker's thread.
class SelectedPlaylist
{
public:
    explicit SelectedPlaylist(Worker &worker)
        : m_worker(worker)
    {
    }

    // Reads the playlist at `index` of `library` (nothing, or no library: none), which has `entries` entries.
    // `read` is called once a large one has been read, unless another was selected meanwhile.
    void select(const std::shared_ptr<const XMLAccessor> &library, std::optional<qsizetype> index, qsizetype entries,
        std::function<void()> read);
    // The playlist, or nothing when none is selected; null while it is being read.
    const std::optional<Playlist> *ifRead() const { return m_read.pending() ? nullptr : &m_playlist; }
    bool isReading() const { return m_read.pending(); }

    // Playlists of at least this many entries are read by the worker; answers the size it replaces.
    static qsizetype setLarge(qsizetype entries);

private:
    Worker &m_worker;
    std::optional<Playlist> m_playlist;
    Worker::Lane m_read;
};
