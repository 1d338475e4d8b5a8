#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class UserDefaults;

// What the settings say, read-only: the settings table's registered defaults under a map of user values,
// read with the same typed conversions as the store. The window makes one from its store; the command-line
// exporter from the settings file and its overrides, without a store in between.
class SettingsValues
{
public:
    // The defaults alone, or under `userValues` (each of a kind the store keeps: QString, bool, qint64 or
    // QStringList).
    explicit SettingsValues(QVariantMap userValues = {});
    // The values `store` reads now; implicit, so that whatever reads a view reads a store as well.
    SettingsValues(const UserDefaults &store); // NOLINT(google-explicit-constructor)

    // The user value of `key` when it has one, else its registered default; invalid for a key that is no
    // setting.
    QVariant object(const QString &key) const;
    // Typed reads, as UserDefaults reads them. A debug build stops when `key` is not a setting of the kind read.
    QString string(QLatin1StringView key) const;
    bool boolean(QLatin1StringView key) const;
    qint64 integer(QLatin1StringView key) const;
    QStringList stringList(QLatin1StringView key) const;

    const QVariantMap &userValues() const { return m_userValues; }

private:
    QVariantMap m_userValues;
};
