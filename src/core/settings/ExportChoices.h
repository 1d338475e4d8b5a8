#pragma once

#include "core/text/Words.h"

#include <QString>
#include <QStringList>

class SettingsValues;
class UserDefaults;

// The user's export choices: the options list (offered fields not chosen yet, sorted by their titles), the
// field list (the chosen fields in output order) and the sort list (the same fields in sort order). The lists
// hold the fields' stable keys (FieldVocabulary's title keys), never titles: what is stored reads the same in
// every language, and a window shows each key's title in its own. An entry that names no field is kept as it
// stands. Owned by whoever edits them (the main window); an export gets a copy in its settings.
class ExportChoices
{
public:
    ExportChoices() = default;

    QStringList &getFieldOrder() { return m_fieldOrder; }
    QStringList &getSortOrder() { return m_sortOrder; }
    QStringList &getExportOptions() { return m_exportOptions; }
    const QStringList &getFieldOrder() const { return m_fieldOrder; }
    const QStringList &getSortOrder() const { return m_sortOrder; }
    const QStringList &getExportOptions() const { return m_exportOptions; }

    // Fills the three lists from the stored "FieldOrder" and "SortOrder"; the options list is sorted by the
    // titles in `words`, which the editing below keeps to.
    void fillFromSettings(const SettingsValues &values, const Words &words);
    // The same from a store, in the words of the string table in use.
    void fillFromSettings(const UserDefaults &store);
    // Writes the field list and the sort list as "FieldOrder" and "SortOrder".
    void storeToSettings(UserDefaults &store) const;

    // A stored list as keys: entries that earlier versions stored as a field's title in any language the
    // application has are read as that field's key; keys and entries that name no field stay as they are.
    static QStringList keysOfStored(const QStringList &stored);

    // Sorts a list of keys the way the options list is kept: by their titles in `words`, case-sensitive, by
    // UTF-16 code unit.
    static void sortOptions(QStringList &list, const Words &words);

    // Editing, as the field-selection sheet does it.
    // Moves options row `row` to the end of the field list and of the sort list; false when out of range.
    bool addField(qsizetype optionsRow);
    // Removes `key` from the field list and the sort list and returns it to the options list.
    void removeField(const QString &key);
    // Moves `key` within `list` by a drop above row `dropRow` (-1: to the end). Answers the key's new index,
    // or -1 when the key is not in the list.
    static qsizetype moveByDrop(QStringList &list, const QString &key, qsizetype dropRow);
    // Swap row `row` of `list` with the one above (below); false when there is none. The keyboard's way of
    // reordering, so the field list and the sort list can be put in different orders without a mouse.
    static bool moveUp(QStringList &list, qsizetype row);
    static bool moveDown(QStringList &list, qsizetype row);

private:
    QStringList m_exportOptions;
    QStringList m_fieldOrder;
    QStringList m_sortOrder;
    Words m_words;
};
