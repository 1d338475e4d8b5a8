/*
 * Narrows the playlist selector by a typed filter, comparing titles and filter in one folded form
 * that ignores case and non-spacing or enclosing marks. apply hides each non-matching row in the
 * pop-up's list view and disables its model item. A hidden selection moves to the first row still
 * shown.
 */
#include "PlaylistFilter.h"

#include "ControlBindings.h"

#include <QComboBox>
#include <QListView>
#include <QStandardItemModel>

QString PlaylistFilter::folded(const QString &text)
{
    // Decomposed first, so that an accented letter becomes the letter and a mark to drop.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Spacing combining marks are kept; only non-spacing and enclosing marks are dropped.
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            kept.append(c);
    }
    return kept.toCaseFolded();
}

bool PlaylistFilter::matches(const QString &title, const QString &filter)
{
    return filter.isEmpty() || folded(title).contains(folded(filter));
}

int PlaylistFilter::apply(QComboBox *popUp, const QString &filter)
{
    auto *model = qobject_cast<QStandardItemModel *>(popUp->model());
    auto *view = qobject_cast<QListView *>(popUp->view());
    // The filter is folded once; each title is folded as it is tested.
    const QString wanted = folded(filter);
    int shown = 0;
    int firstShown = -1;
    const int current = popUp->currentIndex();
    bool currentShown = false;
    for (int row = 0; row < popUp->count(); ++row) {
        const bool match = wanted.isEmpty()
            || folded(popUp->itemData(row, ControlBindings::playlistTitleRole).toString()).contains(wanted);
        // Either cast gives null for a pop-up with another view or model, and that half of the
        // hiding is then skipped.
        if (view)
            view->setRowHidden(row, !match);
        // The closed selector's arrow keys and wheel pass over disabled items only.
        if (QStandardItem *item = model ? model->item(row) : nullptr)
            item->setEnabled(match);
        if (match) {
            ++shown;
            currentShown = currentShown || row == current;
            if (firstShown < 0)
                firstShown = row;
        }
    }
    // With nothing shown, the current item stays selected although it is hidden.
    if (firstShown >= 0 && !currentShown)
        popUp->setCurrentIndex(firstShown);
    return shown;
}
