#include "SelectedPlaylist.h"

#include "core/library/XMLAccessor.h"

namespace {

// Reading a playlist of 20,000 songs takes about as long as a glance.
qsizetype s_large = 20'000;

// The playlist at `index` with its albums grouped, which the page estimates ask for next.
std::optional<Playlist> readPlaylist(const XMLAccessor &library, qsizetype index)
{
    std::optional<Playlist> playlist = library.getPlaylistAt(index);
    if (playlist)
        playlist->getAlbums();
    return playlist;
}

} // namespace

qsizetype SelectedPlaylist::setLarge(qsizetype entries)
{
    return std::exchange(s_large, entries);
}

void SelectedPlaylist::select(const std::shared_ptr<const XMLAccessor> &library, std::optional<qsizetype> index,
    qsizetype entries, std::function<void()> read)
{
    if (m_playlist)
        m_worker.drop(std::exchange(m_playlist, std::nullopt));
    m_read.cancel();
    if (!library || !index)
        return;
    if (entries < s_large) {
        m_playlist = readPlaylist(*library, *index);
        return;
    }
    m_worker.submit(
        m_read, [library, at = *index] { return readPlaylist(*library, at); },
        [this, read = std::move(read)](std::optional<Playlist> playlist) {
            m_playlist = std::move(playlist);
            read();
        });
}
