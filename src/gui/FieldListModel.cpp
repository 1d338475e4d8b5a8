/*
 * Shows a QStringList owned by the caller as a one-column model of field titles, reading the list
 * live through a pointer. Views must be told of outside edits with reload(). Each drag carries the
 * key and this model's address, and a drop is taken only when the address matches. A drop then
 * moves the key within the same list through ExportChoices. The Options kind allows neither drags
 * nor drops.
 */
#include "FieldListModel.h"

#include "core/fields/FieldVocabulary.h"
#include "core/settings/ExportChoices.h"

#include <QMimeData>

using namespace Qt::StringLiterals;

FieldListModel::FieldListModel(Kind kind, QStringList *list, const Words &words, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
    , m_list(list)
    , m_words(words)
{
}

QString FieldListModel::sourceMimeType()
{
    return u"application/x-setlistry-field-source"_s;
}

QByteArray FieldListModel::sourceMark() const
{
    // Only ever compared within this process, where the address names the model.
    return QByteArray::number(reinterpret_cast<quintptr>(this));
}

QString FieldListModel::keyAt(int row) const
{
    // While rows are hidden rowCount() is 0, so every row counts as out of range and yields an
    // empty string.
    if (row < 0 || row >= rowCount())
        return QString();
    return m_list->at(row);
}

QString FieldListModel::titleAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return FieldVocabulary::titleOf(m_list->at(row), m_words);
}

void FieldListModel::setRowsHidden(bool hidden)
{
    if (hidden == m_rowsHidden)
        return;
    // A reset is used because every row appears or vanishes at once; views drop their selections
    // with it.
    beginResetModel();
    m_rowsHidden = hidden;
    endResetModel();
}

void FieldListModel::reload()
{
    beginResetModel();
    endResetModel();
}

int FieldListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_rowsHidden)
        return 0;
    return int(m_list->size());
}

QVariant FieldListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return titleAt(index.row());
    return QVariant();
}

Qt::ItemFlags FieldListModel::flags(const QModelIndex &index) const
{
    // An invalid index stands for the space outside the rows; allowing drops there is what lets a
    // drag land below the last row.
    if (!index.isValid())
        return m_kind == Kind::Options ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_kind != Kind::Options)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList FieldListModel::mimeTypes() const
{
    return { u"text/plain"_s, sourceMimeType() };
}

QMimeData *FieldListModel::mimeData(const QModelIndexList &indexes) const
{
    // Every operation acts on one row: the first one dragged.
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(m_list->at(indexes.first().row()));
    data->setData(sourceMimeType(), sourceMark());
    return data;
}

Qt::DropActions FieldListModel::supportedDragActions() const
{
    // A copy, so the view never removes the dragged row itself: the drop does the whole move.
    return Qt::CopyAction;
}

Qt::DropActions FieldListModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool FieldListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    if (m_kind == Kind::Options || m_rowsHidden || !data)
        return false;
    // The mark must be this model's own address, so drags from the other table or from another
    // application are refused.
    return data->hasText() && data->data(sourceMimeType()) == sourceMark();
}

bool FieldListModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QString key = data->text();
    // The key is found by value, taking its first occurrence; a key no longer in the list ends the
    // drop with no change.
    const qsizetype from = m_list->indexOf(key);
    if (from < 0)
        return false;

    const qsizetype count = m_list->size();
    const qsizetype dropRow = parent.isValid() ? parent.row() : row;
    // For example, with [A, B, C] and a drop below the last row, row is -1, so destination is 3,
    // the end.
    const qsizetype destination = (dropRow < 0 || dropRow > count) ? count : dropRow;
    // Above itself or above the row just below it: the list stays as it is.
    if (destination == from || destination == from + 1)
        return true;

    // beginMoveRows refuses a destination equal to from or from + 1, which the early return above
    // rules out.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(destination));
    // The end is passed to moveByDrop as -1. Example: dragging A from [A, B, C] to the end gives
    // destination 3, then -1, and the list becomes [B, C, A].
    ExportChoices::moveByDrop(*m_list, key, destination == count ? -1 : destination);
    endMoveRows();
    return true;
}

bool FieldListModel::moveRowBy(int row, int by)
{
    if (m_kind == Kind::Options || m_rowsHidden || (by != -1 && by != 1))
        return false;
    if (row < 0 || row + by < 0 || row + by >= rowCount())
        return false;
    // The destination of a move is the row the field ends up above, counted before the move.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), by < 0 ? row - 1 : row + 2);
    if (by < 0)
        ExportChoices::moveUp(*m_list, row);
    else
        ExportChoices::moveDown(*m_list, row);
    endMoveRows();
    return true;
}
