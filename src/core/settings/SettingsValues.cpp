/*
 * Answers settings reads from a private copy of the user values and falls back to the registered
 * defaults in the Preferences table. Each value is converted with the same static conversions
 * UserDefaults uses. Each typed read first checks, in a debug build, that the key is a setting of
 * that kind.
 */
#include "SettingsValues.h"

#include "Preferences.h"
#include "core/platform/UserDefaults.h"

#include <utility>

namespace {

// A read of the wrong kind still gives a value (the conversions are lenient), so the mistake would go unseen.
[[maybe_unused]] bool isSettingOfKind(QLatin1StringView storedKey, Preferences::Kind kind)
{
    const Preferences::Key *const k = Preferences::findKey(storedKey);
    return k && k->kind == kind;
}

} // namespace

SettingsValues::SettingsValues(QVariantMap userValues)
    : m_userValues(std::move(userValues))
{
}

// A snapshot: the map is held by value, so later writes to the store are not seen.
SettingsValues::SettingsValues(const UserDefaults &store)
    : m_userValues(store.userValues())
{
}

QVariant SettingsValues::object(const QString &key) const
{
    // A user value wins, even under a key that is not in the table. The table is consulted only
    // when the map lacks the key, and an unknown key then gives an invalid QVariant.
    const auto it = m_userValues.constFind(key);
    if (it != m_userValues.cend())
        return *it;
    const Preferences::Key *const known = Preferences::findKey(key);
    return known ? known->registeredDefault : QVariant();
}

QString SettingsValues::string(QLatin1StringView key) const
{
    Q_ASSERT_X(isSettingOfKind(key, Preferences::Kind::String), "SettingsValues::string", "not a string setting");
    return UserDefaults::stringFrom(object(QString(key)));
}

bool SettingsValues::boolean(QLatin1StringView key) const
{
    Q_ASSERT_X(isSettingOfKind(key, Preferences::Kind::Boolean), "SettingsValues::boolean", "not a boolean setting");
    return UserDefaults::boolFrom(object(QString(key)));
}

qint64 SettingsValues::integer(QLatin1StringView key) const
{
    Q_ASSERT_X(isSettingOfKind(key, Preferences::Kind::Integer), "SettingsValues::integer", "not an integer setting");
    return UserDefaults::integerFrom(object(QString(key)));
}

QStringList SettingsValues::stringList(QLatin1StringView key) const
{
    Q_ASSERT_X(
        isSettingOfKind(key, Preferences::Kind::StringArray), "SettingsValues::stringList", "not an array setting");
    return UserDefaults::stringListFrom(object(QString(key)));
}
