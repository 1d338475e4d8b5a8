#include "ExportChoices.h"

#include "Preferences.h"
#include "SettingsValues.h"
#include "core/fields/FieldVocabulary.h"
#include "core/platform/Localization.h"
#include "core/platform/UserDefaults.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

void ExportChoices::sortOptions(QStringList &list, const Words &words)
{
    // Plain code-unit order of the titles, upper case before lower case; stable so equal titles keep their
    // order.
    std::stable_sort(list.begin(), list.end(), [&words](const QString &a, const QString &b) {
        return QString::compare(
                   FieldVocabulary::titleOf(a, words), FieldVocabulary::titleOf(b, words), Qt::CaseSensitive)
            < 0;
    });
}

namespace {

// The words of every language the application has: a settings file is shared by the window in any language and
// the command-line exporter, and the window of earlier versions stored the titles of its own.
std::vector<Words> applicationLanguages()
{
    std::vector<Words> languages;
    for (const QString &language : Localization::languages())
        languages.emplace_back(Localization::tableFor(language));
    return languages;
}

QStringList keysOf(const QStringList &stored, std::span<const Words> languages)
{
    QStringList keys;
    keys.reserve(stored.size());
    for (const QString &entry : stored)
        keys.append(FieldVocabulary::keyForStored(entry, languages));
    return keys;
}

} // namespace

QStringList ExportChoices::keysOfStored(const QStringList &stored)
{
    return keysOf(stored, applicationLanguages());
}

void ExportChoices::fillFromSettings(const SettingsValues &values, const Words &words)
{
    m_words = words;
    m_exportOptions = FieldVocabulary::offeredKeys();
    sortOptions(m_exportOptions, m_words);
    m_fieldOrder.clear();
    m_sortOrder.clear();

    const QStringList storedFields = values.stringList(Preferences::prFieldOrder);
    if (storedFields.isEmpty())
        return;
    // The store gets the keys on the next write.
    const std::vector<Words> languages = applicationLanguages();
    m_fieldOrder = keysOf(storedFields, languages);
    m_sortOrder = keysOf(values.stringList(Preferences::prSortOrder), languages);
    for (const QString &key : std::as_const(m_fieldOrder))
        m_exportOptions.removeAll(key);
}

void ExportChoices::fillFromSettings(const UserDefaults &store)
{
    fillFromSettings(SettingsValues(store), Words(Localization::table()));
}

void ExportChoices::storeToSettings(UserDefaults &store) const
{
    // The two lists go together: a sort list of another field list is no order at all.
    UserDefaults::Group group(store);
    store.setObject(m_fieldOrder, QString(Preferences::prFieldOrder));
    store.setObject(m_sortOrder, QString(Preferences::prSortOrder));
}

bool ExportChoices::addField(qsizetype optionsRow)
{
    if (optionsRow < 0 || optionsRow >= m_exportOptions.size())
        return false;
    const QString key = m_exportOptions.at(optionsRow);
    m_fieldOrder.append(key);
    m_sortOrder.append(key);
    m_exportOptions.removeAt(optionsRow);
    return true;
}

void ExportChoices::removeField(const QString &key)
{
    m_exportOptions.append(key);
    m_fieldOrder.removeAll(key);
    m_sortOrder.removeAll(key);
    sortOptions(m_exportOptions, m_words);
}

qsizetype ExportChoices::moveByDrop(QStringList &list, const QString &key, qsizetype dropRow)
{
    const qsizetype i = list.indexOf(key);
    if (i < 0)
        return -1;
    if (dropRow < 0 || dropRow > list.size()) {
        list.removeAt(i);
        list.append(key);
        return list.size() - 1;
    }
    if (dropRow > i) {
        list.insert(dropRow, key);
        list.removeAt(i);
        return dropRow - 1;
    }
    list.removeAt(i);
    list.insert(dropRow, key);
    return dropRow;
}

bool ExportChoices::moveUp(QStringList &list, qsizetype row)
{
    if (row < 1 || row >= list.size())
        return false;
    list.swapItemsAt(row, row - 1);
    return true;
}

bool ExportChoices::moveDown(QStringList &list, qsizetype row)
{
    if (row < 0 || row + 1 >= list.size())
        return false;
    list.swapItemsAt(row, row + 1);
    return true;
}
