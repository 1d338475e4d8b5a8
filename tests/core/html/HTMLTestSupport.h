#pragma once

#include "core/flow/ExportFlow.h"
#include "core/html/HTML.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

// A fresh core environment per test, with shorthands for the settings the pages are made with and for making
// them with the environment's settings as they are at the call.
class HTMLTest : public ::testing::Test
{
protected:
    void set(QLatin1StringView key, const QVariant &value) { env.store().setObject(value, QString(key)); }
    void setFields(const QStringList &fields) { env.setFields(fields, {}); }

    // The page set of `playlist` written to `path`, song-based or album-based; a failure told to the
    // environment's interaction as the window tells it.
    ExportResult saveHTML(const QString &path, const Playlist &playlist, bool albumBased)
    {
        ExportSettings settings = env.settings();
        settings.html.albumBased = albumBased;
        const ExportResult result = HTML::saveHTMLTo(path, playlist, settings.html, settings.fields, settings.words);
        ExportFlow::tellError(result, env.interaction(), settings.words);
        return result;
    }
    QStringList fileCenter(const SongList &songs) const
    {
        const ExportSettings settings = env.settings();
        return HTML::getFileCenter(songs, settings.fields.fields, settings.html, settings.words);
    }
    QStringList songPages(const SongList &songs, const QStringList &filePaths, const QString &playlistName) const
    {
        const ExportSettings settings = env.settings();
        return HTML::makeExportStrings(
            songs, filePaths, playlistName, settings.fields.fields, settings.html, settings.words);
    }
    QStringList albumPages(const Playlist &playlist, const QStringList &filePaths) const
    {
        const ExportSettings settings = env.settings();
        return HTML::makeAlbumBasedExportStrings(playlist, filePaths, settings.html, settings.words);
    }

    CoreEnvironment env;
};

inline std::string str(const QString &text)
{
    return text.toStdString();
}

// Every file name in `folder`, sorted.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
