/*
 * Moves each bound control's value between the control and the user defaults, by the Row's Binding
 * kind. load reads the standard store and sets the control, and store reads the control and writes
 * into whichever store it is given. Every control is reached through controlOf, which expects the
 * control's class to match the binding. Pop-ups and tables that are refilled during loading have
 * their signals blocked, so their handlers never see half-filled states. cellText and setRow read
 * and write the two-column mapping tables that the MappingTable binding uses.
 */
#include "ControlBindings.h"

#include "ColorWell.h"
#include "core/export/Common.h"
#include "core/export/PlayerPlaylistSettings.h"
#include "core/flow/ExportFlow.h"
#include "core/flow/StatusTexts.h"
#include "core/html/PageSizes.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "slTextView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

namespace ControlBindings {

namespace {

// The control's class must match the row's binding. The assertion checks this only in debug
// builds.
template<typename T> T *controlOf(const Row &row)
{
    T *const control = qobject_cast<T *>(row.control);
    Q_ASSERT_X(control, "controlOf", "a control bound with the binding of another kind of control");
    return control;
}

bool isOn(const QCheckBox *box)
{
    // Only the fully-on state counts as on.
    return box->checkState() == Qt::Checked;
}

// Rows are read in table order. A row with both cells empty, such as a blank row just added, is
// skipped; a row with only one cell filled is kept.
QStringList mappingEntries(const QTableWidget *table)
{
    QStringList entries;
    for (int row = 0; row < table->rowCount(); ++row) {
        const PlayerPlaylistOptions::Mapping mapping { cellText(table, row, 0), cellText(table, row, 1) };
        if (!mapping.from.isEmpty() || !mapping.to.isEmpty())
            entries.append(PlayerPlaylistSettings::entryOf(mapping));
    }
    return entries;
}

void loadMappingTable(QTableWidget *table, const QStringList &entries)
{
    // Blocked so that refilling does not set off the table's change handlers once per cell.
    const QSignalBlocker quiet(table);
    // Going to zero rows first drops every old item before the rows are made again.
    table->setRowCount(0);
    table->setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row) {
        const PlayerPlaylistOptions::Mapping mapping = PlayerPlaylistSettings::mappingOf(entries[row]);
        setRow(table, row, mapping.from, mapping.to);
    }
}

// Selects the item whose word is stored; an unknown word shows the default, which is what the export reads.
void loadWordPopUp(QComboBox *popUp, const QString &word)
{
    const int index = popUp->findData(word);
    popUp->setCurrentIndex(index < 0 ? 0 : index);
}

void loadGeometry(QWidget *window, const QString &stored)
{
    // Nothing stored, or something unreadable: the size the form gives it, in the middle of the screen, clear
    // of the top edge, where a restored window would be moved down to show its title bar.
    const QByteArray geometry = QByteArray::fromBase64(stored.toLatin1());
    // restoreGeometry also returns false for data it cannot read, and such data falls through to
    // the centring below.
    if (!geometry.isEmpty() && window->restoreGeometry(geometry))
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        // Centred on the available area, which leaves out task bars. With no primary screen, the
        // window stays where it is.
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace

void load(const Row &row)
{
    using namespace Preferences;
    UserDefaults &settings = UserDefaults::standardUserDefaults();
    switch (row.binding) {
    case Binding::CheckBox:
        controlOf<QCheckBox>(row)->setChecked(settings.boolForKey(QString(row.key)));
        break;
    case Binding::ColorWell:
        controlOf<ColorWell>(row)->setColor(Common::RGBStringToNSColor(stringFor(row.key)));
        break;
    case Binding::TextView:
        controlOf<slTextView>(row)->setString(stringFor(row.key));
        break;
    case Binding::PopUpByTag:
        // An integer setting, read as a string too: a value stored as "050" selects the item titled so.
        fillPageSizePopUp(controlOf<QComboBox>(row), settings.integerForKey(QString(row.key)),
            settings.stringForKey(QString(row.key)), 0);
        break;
    case Binding::PopUpByIndex:
        controlOf<QComboBox>(row)->setCurrentIndex(ExportFlow::delimiterIndex(integerFor(row.key)));
        break;
    case Binding::PopUpByTitle:
        controlOf<QComboBox>(row)->setCurrentIndex(ExportFlow::encodingIndex(stringFor(row.key)));
        break;
    case Binding::FontSizePopUp: {
        QComboBox *const popUp = controlOf<QComboBox>(row);
        // findText gives -1 when no title matches, and that leaves the pop-up with no selection.
        popUp->setCurrentIndex(popUp->findText(ExportFlow::fontSizeTitle(integerFor(row.key))));
        break;
    }
    case Binding::PopUpByWord:
        loadWordPopUp(controlOf<QComboBox>(row), stringFor(row.key));
        break;
    case Binding::LineEdit:
        controlOf<QLineEdit>(row)->setText(stringFor(row.key));
        break;
    case Binding::MappingTable:
        loadMappingTable(controlOf<QTableWidget>(row), settings.stringListForKey(QString(row.key)));
        break;
    case Binding::FolderList:
        // Cleared first, so that loading twice does not list the folders twice.
        controlOf<QListWidget>(row)->clear();
        controlOf<QListWidget>(row)->addItems(settings.stringListForKey(QString(row.key)));
        break;
    case Binding::WindowGeometry:
        loadGeometry(row.control, stringFor(row.key));
        break;
    case Binding::TabIndex: {
        QTabWidget *const tabs = controlOf<QTabWidget>(row);
        const qint64 tab = integerFor(row.key);
        // An index out of range selects the first tab: 5 for a window with three tabs, or any
        // negative value.
        tabs->setCurrentIndex(tab >= 0 && tab < tabs->count() ? int(tab) : 0);
        break;
    }
    case Binding::PlaylistPopUp: {
        // A playlist gone from the library leaves the selection as it is.
        QComboBox *const popUp = controlOf<QComboBox>(row);
        // Matched by title in playlistTitleRole rather than by the item's data, which is the
        // playlist's index in the library. findData returns the first matching item.
        const int index = popUp->findData(stringFor(row.key), playlistTitleRole);
        if (index >= 0)
            popUp->setCurrentIndex(index);
        break;
    }
    }
}

void store(const Row &row, UserDefaults &s)
{
    const QString key(row.key);
    switch (row.binding) {
    case Binding::CheckBox:
        s.setBool(isOn(controlOf<QCheckBox>(row)), key);
        break;
    case Binding::ColorWell:
        s.setObject(Common::NSColorToRGBString(controlOf<ColorWell>(row)->color()), key);
        break;
    case Binding::TextView:
        s.setObject(controlOf<slTextView>(row)->string(), key);
        break;
    case Binding::PopUpByTag:
        // The item's data is the tag that fillPageSizePopUp gave it, so what is stored is the tag,
        // not the index.
        s.setInteger(controlOf<QComboBox>(row)->currentData().toLongLong(), key);
        break;
    case Binding::PopUpByIndex:
        s.setInteger(controlOf<QComboBox>(row)->currentIndex(), key);
        break;
    case Binding::PopUpByTitle:
        s.setObject(controlOf<QComboBox>(row)->currentText(), key);
        break;
    case Binding::FontSizePopUp:
        // The localised title is turned back into the stored value, so the setting does not depend
        // on the interface language.
        s.setObject(ExportFlow::fontSizeValue(controlOf<QComboBox>(row)->currentText()), key);
        break;
    case Binding::PopUpByWord:
        s.setObject(controlOf<QComboBox>(row)->currentData().toString(), key);
        break;
    case Binding::LineEdit:
        s.setObject(controlOf<QLineEdit>(row)->text(), key);
        break;
    case Binding::MappingTable:
        s.setObject(mappingEntries(controlOf<QTableWidget>(row)), key);
        break;
    case Binding::FolderList: {
        QStringList folders;
        const QListWidget *list = controlOf<QListWidget>(row);
        for (int i = 0; i < list->count(); ++i)
            folders.append(list->item(i)->text());
        s.setObject(folders, key);
        break;
    }
    case Binding::WindowGeometry:
        // The binary geometry is stored as base64 text so that it fits a string setting.
        // loadGeometry reverses both steps.
        s.setObject(QString::fromLatin1(row.control->saveGeometry().toBase64()), key);
        break;
    case Binding::TabIndex:
        s.setInteger(controlOf<QTabWidget>(row)->currentIndex(), key);
        break;
    case Binding::PlaylistPopUp:
        s.setObject(controlOf<QComboBox>(row)->currentData(playlistTitleRole).toString(), key);
        break;
    }
}

void fillPageSizePopUp(QComboBox *popUp, qint64 integerRead, const QString &stringRead, qint64 playlistItems)
{
    // Both readings of the stored value decide which items are offered and which one is selected,
    // as in load's PopUpByTag case.
    const QList<ExportFlow::PageSizeItem> items = ExportFlow::pageSizeItemsFor(integerRead, stringRead, playlistItems);
    const QIcon tooMany = popUp->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Once any size is marked, the others make room for the mark too, so that the sizes line up. The sizes
    // ascend after "Unlimited", so the smallest is the first to give too many pages.
    const bool anyMarked = items.size() > 1 && PageSizes::tooManyPages(playlistItems, items.at(1).tag);
    // A transparent pixmap of the pop-up's icon size. It takes the warning's place on unmarked
    // items.
    QPixmap blank(popUp->iconSize());
    blank.fill(Qt::transparent);
    // Without the blocker, clearing and adding items would report index changes on the way.
    const QSignalBlocker quiet(popUp);
    popUp->clear();
    for (const ExportFlow::PageSizeItem &item : items) {
        popUp->addItem(item.title, item.tag);
        // The index of the item just added, used for its icon and tool tip.
        const int at = popUp->count() - 1;
        if (PageSizes::tooManyPages(playlistItems, item.tag)) {
            popUp->setItemIcon(at, tooMany);
            popUp->setItemData(at, StatusTexts::pageEstimate(playlistItems, item.tag, false), Qt::ToolTipRole);
        } else if (anyMarked) {
            popUp->setItemIcon(at, QIcon(blank));
        }
    }
    // The selection is set last, still under the blocker, so no change is reported for it either.
    popUp->setCurrentIndex(int(ExportFlow::pageSizeIndex(items, integerRead, stringRead)));
}

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    // A row made by setRowCount has no items until one is set.
    return item ? item->text() : QString();
}

void setRow(QTableWidget *table, int row, const QString &first, const QString &second)
{
    // The table takes ownership of each new item and replaces any item already in the cell.
    table->setItem(row, 0, new QTableWidgetItem(first));
    table->setItem(row, 1, new QTableWidgetItem(second));
}

} // namespace ControlBindings
