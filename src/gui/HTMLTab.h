#pragma once

#include "ControlBindings.h"
#include "core/library/Playlist.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class HTMLTab;
}

// The HTML pages tab: the page splitting with its estimates for the selected playlist, the colours, the header
// and the links.
class HTMLTab : public QWidget
{
    Q_OBJECT

public:
    explicit HTMLTab(QWidget *parent = nullptr);
    ~HTMLTab() override;

    // Its controls that hold a setting, in the order they are loaded.
    QList<ControlBindings::Row> bindings() const;
    bool albumBased() const;
    // After the window loaded the controls: the album-based rule holds from the start.
    void controlsLoaded();
    // The playlist the estimates speak of: null while it is being read, nothing when none is selected.
    void showPlaylist(const std::optional<Playlist> *read);
    // Puts the default colours in the wells and stores them at once, unlike every other change in the window.
    void setColorsToDefault();
    // Beside the colour wells: says when the text colour is too weak on the background or a row colour for
    // WCAG AA; empty otherwise.
    void updateContrastNote();

Q_SIGNALS:
    // The "Set Up Linking" button: the preferences on their links tab.
    void linkingRequested();

private:
    void setUpHeaderEditor();
    // Enables what the album-based choice leaves to the user.
    void applyAlbumBasedRule(bool albumBased);
    // Beside each page-size pop-up, the pages the playlist would give; the sizes that would give too many are
    // marked, and a long playlist is offered sizes large enough.
    void updatePageEstimates();

    const std::unique_ptr<Ui::HTMLTab> ui;
    // The songs and albums of the playlist shown; nothing while it is being read.
    struct Counts
    {
        qint64 songs = 0;
        qint64 albums = 0;
    };
    std::optional<Counts> m_counts;
    bool m_showsPlaylist = false;
};
