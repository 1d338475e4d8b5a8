/*
 * Builds the fresh core environment each test uses. The constructor points HOME and
 * XDG_CONFIG_HOME into a temporary folder, creates a settings store there with the defaults
 * registered, and installs the scoped core globals with the English table. The destructor drops
 * those globals before restoring the two environment variables. The remaining helpers make songs,
 * read and write whole files, and locate the bundled sample library.
 */
#include "TestSupport.h"

#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

CoreEnvironment::CoreEnvironment()
{
    EXPECT_TRUE(m_dir.isValid());
    m_home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(m_home);
    // Saved so the destructor can put back whatever the test run started with.
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));

    // The store must exist with its defaults registered before the globals take a reference to it
    // on the next lines.
    m_store = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings.json")));
    Preferences::registerDefaults(*m_store);
    // English whatever the machine's language: the tests compare English texts; a test of another language
    // installs that table itself.
    m_globals.emplace(*m_store, m_interaction, Localization::tableFor(QStringLiteral("en")));
}

CoreEnvironment::~CoreEnvironment()
{
    m_globals.reset();
    qputenv("HOME", m_oldHome);
    // qgetenv gives empty bytes both for an unset and for an empty variable. In either case the
    // variable is removed rather than set to blank.
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString CoreEnvironment::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}

void CoreEnvironment::setFields(const QStringList &fields, const QStringList &sort)
{
    m_choices.getFieldOrder() = fields;
    m_choices.getSortOrder() = sort;
}

ExportSettings CoreEnvironment::settings() const
{
    // The words come from the table in use at call time, so a test that installs another
    // language's table gets that language's words.
    return ExportSettings::read(*m_store, m_choices, Words(Localization::table()));
}

SongPtr makeSong(const Song::Values &values)
{
    return std::make_shared<const Song>(values);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The ASSERT returns only from this helper. The calling test goes on, but it is marked failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QString sampleLibraryPath()
{
    return QStringLiteral(SETLISTRY_SOURCE_DIR "/resources/sample/iTunes Music Library.xml");
}
