#pragma once

#include <QString>

class QComboBox;

// The filter above the playlist selector: what the user types narrows the playlists it offers.
class PlaylistFilter
{
public:
    // `text` as it is compared: case-folded, accents and other combining marks dropped ("Café" and "CAFE" alike).
    static QString folded(const QString &text);
    // Whether `title` holds `filter` anywhere, without regard to case and accents; an empty filter matches all.
    static bool matches(const QString &title, const QString &filter);

    // Hides the items of `popUp` whose title (ControlBindings::playlistTitleRole) does not match `filter`, and
    // makes them unreachable by the keyboard too. A selection the filter hides moves to the first item shown;
    // with nothing shown it stays. Answers how many items are shown.
    static int apply(QComboBox *popUp, const QString &filter);
};
