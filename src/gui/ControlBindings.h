#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QtGlobal>

class QComboBox;
class QTableWidget;
class QWidget;
class UserDefaults;

// How the window's controls show their settings: each control that holds one is a row naming its key and the
// way it shows it, and one pair of functions loads a row from the settings and stores it back, so that a
// control stored is always a control loaded. The window and each format tab list their own rows.
namespace ControlBindings {

enum class Binding {
    CheckBox, // a boolean; only the fully-on state is on
    ColorWell, // six hex digits
    TextView, // the text as it stands
    PopUpByTag, // a page-size pop-up: the integer tag of the selected item
    PopUpByIndex, // the delimiter pop-up: the selected index as an integer
    PopUpByTitle, // the encoding pop-up: the selected title as a string
    FontSizePopUp, // the selected localised title, stored as the string "1", "0" or "-1"
    PopUpByWord, // a pop-up of PlayerPlaylistSettings::choicesFor(key): the word of the selected item
    LineEdit, // the text as it stands
    MappingTable, // the rows "OLD=NEW" in order; rows with both cells empty are not stored
    FolderList, // a list widget's items in order, as a list of strings
    WindowGeometry, // QWidget::saveGeometry() in base64
    TabIndex, // the index of the current tab as an integer
    PlaylistPopUp, // the title of the selected playlist, told apart from others of its name
};

struct Row
{
    QWidget *control;
    QLatin1StringView key;
    Binding binding;
};

// The playlist pop-up's items hold the playlist's index in the library as their data, its title (without the
// indentation the item shows) in this role, the number of its entries in the next, and its persistent ID (empty
// for one without) in the one after.
constexpr int playlistTitleRole = Qt::UserRole + 1;
constexpr int playlistEntriesRole = Qt::UserRole + 2;
constexpr int playlistIdRole = Qt::UserRole + 3;

// Shows the setting of `row` as the standard store holds it.
void load(const Row &row);
// Writes what `row`'s control shows into `store`.
void store(const Row &row, UserDefaults &store);

// Fills a page-size pop-up with the sizes offered for `playlistItems` songs or albums and selects the one read
// from `integerRead` and `stringRead` as the stored setting is read. The sizes that would give too many pages
// are marked, with the pages they would give in their tool tips.
void fillPageSizePopUp(QComboBox *popUp, qint64 integerRead, const QString &stringRead, qint64 playlistItems);

// A cell's text; empty for a cell without an item.
QString cellText(const QTableWidget *table, int row, int column);
void setRow(QTableWidget *table, int row, const QString &first, const QString &second);

} // namespace ControlBindings
