#pragma once

#include <QWidget>

class QAction;
class QMenu;

// What the window shows while no library is open: how to get one (open it, drop it here, one of the recent
// ones) and the way to the guide. Every button is one of the window's own actions, so it is enabled, named and
// translated as the menu item is.
class EmptyLibraryPage : public QWidget
{
    Q_OBJECT

public:
    EmptyLibraryPage(QAction *openLibrary, QMenu *recentLibraries, QAction *help, QWidget *parent = nullptr);
};
