#include "MusicIndex.h"

#include "AudioTags.h"
#include "core/fast/Parallel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringBuilder>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What the database remembers of a file it skipped; 0 for one indexed.
enum Skip { NotSkipped = 0, SkipNotAudio = 1, SkipUnreadable = 2, SkipBrokenTags = 3 };

// The types a music folder's songs come in. Anything else (covers, playlists, notes) is counted as not audio
// without being opened.
const QSet<QString> &audioExtensions()
{
    static const QSet<QString> extensions { u"mp3"_s, u"m4a"_s, u"m4b"_s, u"m4p"_s, u"mp4"_s, u"aac"_s, u"flac"_s,
        u"ogg"_s, u"oga"_s, u"opus"_s, u"spx"_s, u"wav"_s, u"aif"_s, u"aiff"_s, u"aifc"_s, u"wma"_s, u"asf"_s, u"ape"_s,
        u"wv"_s, u"mpc"_s, u"tta"_s, u"dsf"_s, u"mp2"_s };
    return extensions;
}

// Whether a file named `name` (a listing's bytes) is of one of those types. Plain ASCII, as nearly every name's
// extension is, is looked at where it lies; anything else the way of the table above.
bool hasAudioExtension(const char *name, const QString &folder)
{
    const char *const dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        return false;
    char lowered[5] = {};
    std::size_t size = 0;
    for (const char *c = dot + 1; *c; ++c, ++size) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80) {
            const QString path = folder + u'/' + QFile::decodeName(name);
            return audioExtensions().contains(path.sliced(path.lastIndexOf(u'.') + 1).toLower());
        }
        if (size < 4)
            lowered[size] = char(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
    return size > 0 && size <= 4 && audioExtensions().contains(QLatin1StringView(lowered, qsizetype(size)));
}

struct Listed
{
    QString path;
    qint64 size = 0;
    qint64 modified = 0;
};

struct FolderId
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &other) const { return device == other.device && inode == other.inode; }
};

size_t qHash(const FolderId &id, size_t seed = 0)
{
    return qHashMulti(seed, quint64(id.device), quint64(id.inode));
}

qint64 modifiedMs(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// Lists the candidate files under `dir`. Every folder is entered once: a link back to a folder already entered
// (a loop, or a second way to the same files) is counted and not followed.
void walk(const QString &dir, QSet<FolderId> &entered, QList<Listed> &out, MusicIndex::Counts &counts)
{
    DIR *handle = opendir(QFile::encodeName(dir).constData());
    if (!handle) {
        ++counts.unreadable;
        return;
    }
    QStringList folders;
    // Each entry is looked at from its folder's handle: no path of its own to make, and none for the system to
    // walk down again, for the thousands of files of a warm run that only checks them.
    const int folder = dirfd(handle);
    while (const dirent *entry = readdir(handle)) {
        if (entry->d_name[0] == '.')
            continue; // ".", "..", and the hidden files a Mac leaves beside each song ("._Song.mp3")
        struct stat info;
        if (fstatat(folder, entry->d_name, &info, 0) != 0) {
            if (errno == ELOOP)
                ++counts.linkLoops;
            else
                ++counts.unreadable;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (entered.contains({ info.st_dev, info.st_ino })) {
                // A real folder met again is another music folder named inside this one: walked once already.
                if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                    ++counts.linkLoops;
                continue;
            }
            entered.insert({ info.st_dev, info.st_ino });
            folders.append(dir + u'/' + QFile::decodeName(entry->d_name));
        } else if (S_ISREG(info.st_mode)) {
            if (!hasAudioExtension(entry->d_name, dir)) {
                ++counts.notAudio;
                continue;
            }
            out.append({ dir % u'/' % QFile::decodeName(entry->d_name), qint64(info.st_size), modifiedMs(info) });
        }
    }
    closedir(handle);
    // In name order, so that the index and what is found in it do not depend on the order of the listing.
    folders.sort();
    for (const QString &folder : std::as_const(folders))
        walk(folder, entered, out, counts);
}

// Read as the database keeps it (UTF-8): asking SQLite for UTF-16 converts every text twice.
QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

void bindText(sqlite3_stmt *statement, int column, const QString &text)
{
    sqlite3_bind_text16(statement, column, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// A prepared statement, finalised when it goes.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

struct Stored
{
    IndexedFile file;
    int skip = NotSkipped;
};

Skip skipFor(AudioTags::Outcome outcome)
{
    switch (outcome) {
    case AudioTags::Outcome::Read:
        return NotSkipped;
    case AudioTags::Outcome::NotAudio:
        return SkipNotAudio;
    case AudioTags::Outcome::Unreadable:
        return SkipUnreadable;
    case AudioTags::Outcome::BrokenTags:
        return SkipBrokenTags;
    }
    return SkipNotAudio;
}

void count(int skip, MusicIndex::Counts &counts)
{
    switch (skip) {
    case NotSkipped:
        ++counts.audio;
        break;
    case SkipNotAudio:
        ++counts.notAudio;
        break;
    case SkipUnreadable:
        ++counts.unreadable;
        break;
    default:
        ++counts.brokenTags;
        break;
    }
}

// The rows the database holds, and where the row of each path is.
struct StoredRows
{
    std::vector<Stored> rows;
    QHash<QString, qsizetype> byPath;
};

// The rows of the files under `roots` into `stored`.
bool readStored(sqlite3 *db, const QStringList &roots, StoredRows &stored)
{
    Statement select(db,
        "SELECT path, size, modified, skip, duration, title, artist, albumartist, album, disc, track FROM files"
        " WHERE path >= ?1 AND path < ?2");
    if (!select)
        return false;
    for (const QString &root : std::as_const(roots)) {
        sqlite3_reset(select.get());
        // Every path under the root, and no other: those after "root/" and before "root0" ("0" follows "/").
        bindText(select.get(), 1, root + u'/');
        bindText(select.get(), 2, root + u'0');
        while (sqlite3_step(select.get()) == SQLITE_ROW) {
            Stored row;
            row.file.path = columnText(select.get(), 0);
            row.file.size = sqlite3_column_int64(select.get(), 1);
            row.file.modified = sqlite3_column_int64(select.get(), 2);
            row.skip = sqlite3_column_int(select.get(), 3);
            row.file.durationMs = sqlite3_column_int64(select.get(), 4);
            row.file.title = columnText(select.get(), 5);
            row.file.artist = columnText(select.get(), 6);
            row.file.albumArtist = columnText(select.get(), 7);
            row.file.album = columnText(select.get(), 8);
            row.file.disc = sqlite3_column_int(select.get(), 9);
            row.file.track = sqlite3_column_int(select.get(), 10);
            stored.byPath.insert(row.file.path, qsizetype(stored.rows.size()));
            stored.rows.push_back(std::move(row));
        }
    }
    return true;
}

// Writes the rows of the files read (`toRead` in `current`) and drops those of files no longer `listed`.
bool write(sqlite3 *db, const QList<Stored> &current, const QList<qsizetype> &toRead, const QList<Listed> &listed,
    const QHash<QString, qsizetype> &stored)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    Statement insert(db,
        "INSERT OR REPLACE INTO files (path, size, modified, skip, duration, title, artist, albumartist, album,"
        " disc, track) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    Statement remove(db, "DELETE FROM files WHERE path = ?1");
    if (!insert || !remove) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    for (const qsizetype i : std::as_const(toRead)) {
        const Stored &entry = current[i];
        sqlite3_stmt *s = insert.get();
        sqlite3_reset(s);
        bindText(s, 1, entry.file.path);
        sqlite3_bind_int64(s, 2, entry.file.size);
        sqlite3_bind_int64(s, 3, entry.file.modified);
        sqlite3_bind_int(s, 4, entry.skip);
        sqlite3_bind_int64(s, 5, entry.file.durationMs);
        bindText(s, 6, entry.file.title);
        bindText(s, 7, entry.file.artist);
        bindText(s, 8, entry.file.albumArtist);
        bindText(s, 9, entry.file.album);
        sqlite3_bind_int(s, 10, entry.file.disc);
        sqlite3_bind_int(s, 11, entry.file.track);
        if (sqlite3_step(s) != SQLITE_DONE) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    // Files gone from the folders leave the index.
    QSet<QString> present;
    present.reserve(listed.size());
    for (const Listed &file : std::as_const(listed))
        present.insert(file.path);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (present.contains(it.key()))
            continue;
        sqlite3_reset(remove.get());
        bindText(remove.get(), 1, it.key());
        sqlite3_step(remove.get());
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

} // namespace

MusicIndex::MusicIndex(QString databasePath)
    : m_databasePath(std::move(databasePath))
{
}

MusicIndex::~MusicIndex()
{
    sqlite3_close(m_db);
}

bool MusicIndex::fail(const char *what)
{
    m_error = QString::fromUtf8(what) + u": "_s + (m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
    return false;
}

bool MusicIndex::open()
{
    if (m_db)
        return true;
    QDir().mkpath(QFileInfo(m_databasePath).absolutePath());
    if (sqlite3_open_v2(QFile::encodeName(m_databasePath).constData(), &m_db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return fail("cannot open the music index");
    // WAL: a run that dies midway leaves the last committed index whole, and a reader never waits on a writer.
    const char *setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS files (path TEXT PRIMARY KEY, size INTEGER, modified INTEGER,"
                        " skip INTEGER, duration INTEGER, title TEXT, artist TEXT, albumartist TEXT, album TEXT,"
                        " disc INTEGER, track INTEGER) WITHOUT ROWID;";
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("cannot set up the music index");
    sqlite3_busy_timeout(m_db, 10000);
    return true;
}

bool MusicIndex::update(const QStringList &folders, const Progress &progress)
{
    m_files.clear();
    m_counts = {};
    m_error.clear();
    if (!open())
        return false;

    // The database is read on a thread of its own while the folders are walked: on a warm run the two are the
    // whole of the work. It reads under every folder asked for, before the walk tells which are walked (a
    // folder inside another, or the same one by another way, is not); the rows of those are let go after.
    QStringList asked;
    for (const QString &folder : folders)
        asked.append(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    StoredRows stored;
    bool readable = true;
    QList<Listed> listed;
    QSet<FolderId> entered;
    QStringList roots;
    Parallel::run(
        Parallel::policy().twoProcessors && !asked.isEmpty(), [&] { readable = readStored(m_db, asked, stored); },
        [&] {
            for (const QString &root : std::as_const(asked)) {
                struct stat info;
                if (stat(QFile::encodeName(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
                    || entered.contains({ info.st_dev, info.st_ino }))
                    continue;
                entered.insert({ info.st_dev, info.st_ino });
                roots.append(root);
                walk(root, entered, listed, m_counts);
            }
        });
    if (!readable)
        return fail("cannot read the music index");
    if (roots != asked) {
        // What the database holds under the folders walked, and nothing else.
        stored.byPath.removeIf([&roots](const QHash<QString, qsizetype>::iterator &row) {
            for (const QString &root : std::as_const(roots)) {
                if (row.key().size() > root.size() && row.key().startsWith(root) && row.key().at(root.size()) == u'/')
                    return false;
            }
            return true;
        });
    }

    // Which files to read: the new and the changed.
    QList<Stored> current(listed.size());
    QList<qsizetype> toRead;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const Listed &file = listed[i];
        const auto found = stored.byPath.constFind(file.path);
        if (found != stored.byPath.cend()) {
            // Each file is listed once: its row is moved, not copied.
            Stored &row = stored.rows[std::size_t(*found)];
            if (row.file.size == file.size && row.file.modified == file.modified) {
                current[i] = std::move(row);
                continue;
            }
        }
        current[i].file.path = file.path;
        current[i].file.size = file.size;
        current[i].file.modified = file.modified;
        toRead.append(i);
    }

    // Read on two threads, each every other file; each writes only its own entries. Progress is told from this
    // thread alone, as the caller asked.
    Stored *const entries = current.data();
    const qsizetype total = toRead.size();
    std::atomic<qsizetype> done { 0 };
    const auto readEvery = [&](qsizetype first, bool tell) {
        for (qsizetype k = first; k < total; k += 2) {
            Stored &entry = entries[toRead.at(k)];
            entry.skip = skipFor(AudioTags::read(entry.file));
            const qsizetype now = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (tell && progress && k % 64 == 0)
                progress(now, total);
        }
    };
    Parallel::run(
        Parallel::policy().twoProcessors && total > 1, [&] { readEvery(1, false); }, [&] { readEvery(0, true); });
    if (progress && total)
        progress(total, total);
    m_counts.read = total;

    // Written in one transaction: a run that stops midway leaves the index as the last run left it.
    if ((!toRead.isEmpty() || stored.byPath.size() != listed.size())
        && !write(m_db, current, toRead, listed, stored.byPath))
        return fail("cannot write the music index");

    m_files.reserve(current.size());
    for (Stored &entry : current) {
        count(entry.skip, m_counts);
        if (entry.skip == NotSkipped)
            m_files.append(std::move(entry.file));
    }
    return true;
}
