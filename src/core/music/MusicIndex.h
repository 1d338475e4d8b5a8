#pragma once

#include "IndexedFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// The audio files under the music folders, kept in an SQLite database between runs. A file is read again only
// when its size or modification time changed, so a second run over an unchanged tree lists the folders and
// reads nothing. The database is the only thing written: never anything inside a music folder.
class MusicIndex
{
public:
    // What the last update found. A skipped file is remembered with its reason, and counted again on later runs
    // without being read again until it changes.
    struct Counts
    {
        qsizetype audio = 0; // files indexed with their tags
        qsizetype read = 0; // files read by this update (new or changed)
        qsizetype notAudio = 0; // files of another type, or that only have an audio file's name
        qsizetype unreadable = 0; // files that could not be opened, and links that lead nowhere
        qsizetype brokenTags = 0;
        qsizetype linkLoops = 0; // symbolic links to a folder the walk is already in
        qsizetype skipped() const { return notAudio + unreadable + brokenTags + linkLoops; }
    };
    // Called on the updating thread while files are read: how many of how many.
    using Progress = std::function<void(qsizetype done, qsizetype total)>;

    // The database at `databasePath`, made (with its folder) when first updated.
    explicit MusicIndex(QString databasePath);
    ~MusicIndex();
    MusicIndex(const MusicIndex &) = delete;
    MusicIndex &operator=(const MusicIndex &) = delete;

    // Brings the index up to date with the files under `folders` (symbolic links followed, names starting with
    // "." left out) and keeps the list of them. False, with `errorString`, when the database cannot be used.
    bool update(const QStringList &folders, const Progress &progress = {});

    // The audio files under the folders of the last update, each once.
    const QList<IndexedFile> &files() const { return m_files; }
    const Counts &counts() const { return m_counts; }
    QString errorString() const { return m_error; }

private:
    bool open();
    bool fail(const char *what);

    QString m_databasePath;
    sqlite3 *m_db = nullptr;
    QList<IndexedFile> m_files;
    Counts m_counts;
    QString m_error;
};
