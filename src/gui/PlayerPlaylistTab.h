#pragma once

#include "ControlBindings.h"
#include "core/export/CommonFolder.h"
#include "core/export/PlayerPlaylist.h"
#include "core/flow/Worker.h"
#include "core/library/Playlist.h"

#include <QMap>
#include <QWidget>
#include <memory>
#include <optional>

class SongFinder;
namespace Ui {
class PlayerPlaylistTab;
}

// The player playlist tab: where the music is now (the music folders, the path mappings, and the folder the
// pages' song links point into), the program the playlist is for and the choices of how paths are written, and
// a preview of the selected playlist written with the controls as they stand (not as stored).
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
    // What finds the songs under the music folders, for the preview's marks; null when none is named. Once
    // given, the tab no longer makes its own from the music folders it shows.
    void setSongFinder(std::shared_ptr<const SongFinder> finder);
    // The playlist previewed: null while it is being read, nothing when none is selected. The window keeps
    // what it points to until it calls this again.
    void showPlaylist(const std::optional<Playlist> *read);
    // Whether the preview's count of the whole playlist, or of the songs each rule matches, is still being made.
    bool previewPending() const { return m_previewCount.pending() || m_ruleCount.pending(); }

    void addMapping();
    void removeMapping();
    void moveMapping(int by);
    void addMusicFolder();
    void removeMusicFolder();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updatePreview();
    // Makes the finder anew on the worker when the music folders or the rules changed.
    void updateFinder(const PlayerPlaylistOptions &options);
    void updateMappingButtons();
    // Enables the choices the target leaves to the user; a choice it makes says so in its tool tip.
    void updateTargetOverrides();
    // Marks the rules that have an empty side or match none of the playlist's songs, `songsPerRule` counting
    // the songs each rule (by its place among the rules with an OLD) matches.
    void markRules(const QList<qsizetype> &songsPerRule);
    void showCommonFolder(const CommonFolder &common);
    // The song-link folder and web path as stored: the preferences window may have changed them.
    void loadLinkFields();
    void storeLinkField(QLatin1StringView key, const QString &text);

    const std::unique_ptr<Ui::PlayerPlaylistTab> ui;
    Worker *m_worker = nullptr;
    Worker::Lane m_previewCount;
    Worker::Lane m_ruleCount;
    std::shared_ptr<const SongFinder> m_finder;
    Worker::Lane m_finderLane;
    QStringList m_finderKey;
    bool m_finderGiven = false;
    CommonFolder m_commonFolder;
    QMap<QWidget *, QString> m_ownToolTips; // of the choices a target may make
    const std::optional<Playlist> *m_playlist = nullptr;
    bool m_showsPlaylist = false;
    QString m_musicFolder;
};
