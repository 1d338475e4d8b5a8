#pragma once

#include "ControlBindings.h"
#include "core/flow/Worker.h"
#include "core/library/Playlist.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class PlayerPlaylistTab;
}

// The player playlist tab: the path mappings, the choices of how paths are written, and a preview of the
// selected playlist written with the controls as they stand (not as stored).
class PlayerPlaylistTab : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerPlaylistTab(QWidget *parent = nullptr);
    ~PlayerPlaylistTab() override;

    // Its controls that hold a setting, in the order they are loaded.
    QList<ControlBindings::Row> bindings() const;
    // The worker that counts what the whole playlist would leave out (it takes as long as the export's text,
    // and the controls it follows change at every keystroke); without one the preview shows only its rows.
    void setWorker(Worker *worker) { m_worker = worker; }
    // The folder the first mapping offers: the library's own music folder.
    void setLibraryMusicFolder(const QString &folder) { m_musicFolder = folder; }
    // The playlist previewed: null while it is being read, nothing when none is selected. The window keeps
    // what it points to until it calls this again.
    void showPlaylist(const std::optional<Playlist> *read);
    // Whether the preview's count of the whole playlist is still being made.
    bool previewPending() const { return m_previewCount.pending(); }

    void addMapping();
    void removeMapping();
    void moveMapping(int by);

private:
    void updatePreview();
    void updateMappingButtons();

    const std::unique_ptr<Ui::PlayerPlaylistTab> ui;
    Worker *m_worker = nullptr;
    Worker::Lane m_previewCount;
    const std::optional<Playlist> *m_playlist = nullptr;
    bool m_showsPlaylist = false;
    QString m_musicFolder;
};
