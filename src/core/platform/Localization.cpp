/*
 * Looks up display strings in a JSON table picked from the user's interface languages and held in
 * one process-wide state. That state is loaded on the first call to any function that goes through
 * state(): the lookups, setTable, resetTable and table. applicationTable, tableFor, languages and
 * applicationLanguage read the resources afresh and leave the state alone.
 */
#include "Localization.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A resource that cannot be opened or parsed gives an empty table, and entries whose value is not
// a string are dropped.
QHash<QString, QString> loadTable(const QString &resource)
{
    QHash<QString, QString> table;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

QString tableResource(const QString &language)
{
    return u":/strings/"_s + language + u".json"_s;
}

QString chooseLanguage()
{
    // The first of the user's languages that has a table; English otherwise.
    for (const QString &language : QLocale().uiLanguages()) {
        // Only the language part is matched, so "de-CH" looks for the "de" table.
        QString name = language.section(u'-', 0, 0).toLower();
        if (QFile::exists(tableResource(name)))
            return name;
    }
    return u"en"_s;
}

QHash<QString, QString> loadApplicationTable()
{
    return loadTable(tableResource(chooseLanguage()));
}

struct State
{
    bool loaded = false;
    QHash<QString, QString> table;
};

State &state()
{
    static State s;
    // The flag makes the first caller load the table once; later setTable or resetTable calls
    // replace it without reloading.
    if (!s.loaded) {
        s.table = loadApplicationTable();
        s.loaded = true;
    }
    return s;
}

} // namespace

namespace Localization {

QString localizedString(const QString &key)
{
    const auto &table = state().table;
    auto it = table.constFind(key);
    // A missing key comes back as itself, so an empty table shows every key as written.
    return it == table.cend() ? key : *it;
}

std::optional<QString> entry(const QString &key)
{
    const auto &table = state().table;
    auto it = table.constFind(key);
    return it == table.cend() ? std::nullopt : std::optional(*it);
}

QHash<QString, QString> setTable(const QHash<QString, QString> &table)
{
    // The previous table is returned so that a caller can put it back with a second setTable.
    return std::exchange(state().table, table);
}

void resetTable()
{
    state().table = loadApplicationTable();
}

QHash<QString, QString> applicationTable()
{
    return loadApplicationTable();
}

QHash<QString, QString> tableFor(const QString &language)
{
    return loadTable(tableResource(language));
}

QHash<QString, QString> table()
{
    return state().table;
}

QStringList languages()
{
    QStringList names;
    for (const QString &file : QDir(u":/strings"_s).entryList({ u"*.json"_s }, QDir::Files, QDir::Name))
        names.append(file.chopped(5));
    return names;
}

QString applicationLanguage()
{
    return chooseLanguage();
}

} // namespace Localization
