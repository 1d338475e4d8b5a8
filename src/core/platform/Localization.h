#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The application's string tables: a key looked up in the table of the user's language, falling back to
// English; a key without an entry stands for itself.
namespace Localization {

QString localizedString(const QString &key);
inline QString localizedString(QLatin1StringView key)
{
    return localizedString(QString(key));
}

// The entry of the table in use for `key`, or nothing where the key stands for itself: for a caller with a
// text of its own to fall back on, such as Qt's translation of a window's texts.
std::optional<QString> entry(const QString &key);

// Replaces the table in use and answers the one it replaces (tests; an empty table makes every key stand for
// itself). resetTable() goes back to the application's own table.
QHash<QString, QString> setTable(const QHash<QString, QString> &table);
void resetTable();
// The application's own table for the user's language, as resetTable() installs it.
QHash<QString, QString> applicationTable();
// The language of that table: the first of the user's languages that has one ("de"), or "en".
QString applicationLanguage();
// The table of `language` ("en", "de"), whatever the user's; empty for a language without one.
QHash<QString, QString> tableFor(const QString &language);
// The table in use, for a front end that hands the words of its language to an export as a value.
QHash<QString, QString> table();
// The languages the application has a table for ("de", "en"), sorted.
QStringList languages();

} // namespace Localization
