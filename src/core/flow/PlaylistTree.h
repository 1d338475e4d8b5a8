#pragma once

#include "core/library/XMLAccessor.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Where each playlist of a library goes when all of them are written into one output folder: the folder below
// the output folder (a folder playlist is a folder holding what the library puts in it) and the name on disk.
// Planned once, before anything is written, so that a front end only walks the plan; and made without
// following a link below the output folder, so that no write lands outside it.
//
// The plan holds one small record per folder and per playlist, whatever the depth: a path is put together only
// when asked for, and a branch whose paths would be too long for the system is refused as a whole.
class PlaylistTree
{
public:
    // Names already given in one folder, letter case and Unicode normalisation folded.
    using TakenNames = QSet<QString>;

    struct Options
    {
        QString extension; // the files' type, without "."
        bool pageSet = false; // each playlist is a folder of pages named like its file, without the extension
        bool flat = false; // every playlist straight in the output folder, folder playlists as files of their own
        qsizetype rootPathBytes = 0; // the output folder's absolute path in UTF-8, which every path starts with
    };

    // A playlist left out because a path would be longer than maxPathBytes; for a folder, everything in it too.
    struct Refusal
    {
        qsizetype index = 0;
        bool folder = false;
        friend bool operator==(const Refusal &, const Refusal &) = default;
    };

    // The longest path the system takes, in bytes.
    static const qsizetype maxPathBytes;

    // `summaries` are XMLAccessor::getPlaylistSummaries(); a playlist is named by its index there.
    static PlaylistTree plan(const QList<XMLAccessor::PlaylistSummary> &summaries, const Options &options);

    // Whether the playlist at `index` gets a file (or page set) of its own: not a folder of a nested tree, not
    // refused, not inside a refused folder.
    bool writes(qsizetype index) const;
    // The folders from the output folder down to the one the playlist goes into; empty for the output folder.
    QStringList folderComponents(qsizetype index) const;
    // The same joined with "/".
    QString relativeFolder(qsizetype index) const;
    // The name of the playlist's file (for a page set, of its first page) within its folder.
    QString fileName(qsizetype index) const;
    // In library order.
    const QList<Refusal> &refusals() const { return m_refusals; }

    // A playlist name made into a safe file name with `extension` (without "."): "/" becomes "-"; line breaks
    // and tabs become spaces; the other control characters and the bidirectional overrides and isolates are
    // dropped; a leading "." becomes "_", an empty name becomes "Untitled". The whole name is cut to at most
    // 255 bytes of UTF-8 without splitting a character; for a `pageSet` the cut leaves room for the number of
    // its last page. A name whose file, or (for a page set) folder, is in `taken` gets " 2", " 3", ... before
    // the extension; both are added to `taken`.
    static QString safeFileName(
        const QString &playlistName, const QString &extension, TakenNames &taken, bool pageSet = false);
    // How `taken` holds `name`: two names a case-insensitive or normalising file system takes for one are one.
    static QString takenKey(const QString &name);

    struct MadeFolder
    {
        bool ok = false;
        bool created = false; // the last level did not exist before
        QString error; // why not, naming the level
    };
    // Makes `components` below `root` level by level, each relative to the one above and never through a
    // symbolic link: a link at a level is replaced by a real folder (what it points to is left alone); a level
    // that is something else than a folder is refused. `root` itself may be a link.
    static MadeFolder makeFolders(const QString &root, const QStringList &components);

private:
    struct Folder
    {
        qsizetype parent = -1; // -1: the output folder
        QString name;
    };
    // Per playlist: its folder (-1 the output folder, noFolder when it is not written), and its file name.
    static constexpr qsizetype noFolder = -2;
    QList<Folder> m_folders;
    QList<qsizetype> m_folderOf;
    QStringList m_fileNames;
    QList<Refusal> m_refusals;
};
