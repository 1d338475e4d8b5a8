#include "core/flow/PlaylistTree.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Summary = XMLAccessor::PlaylistSummary;

Summary folder(const QString &name, const QString &id, const QString &parent = QString())
{
    Summary s;
    s.name = name;
    s.persistentId = id;
    if (!parent.isEmpty())
        s.parentPersistentId = parent;
    s.folder = true;
    return s;
}

Summary playlist(const QString &name, const QString &parent = QString())
{
    Summary s;
    s.name = name;
    if (!parent.isEmpty())
        s.parentPersistentId = parent;
    return s;
}

// Every written playlist as "folder/name", in library order.
QStringList written(const PlaylistTree &tree, qsizetype count)
{
    QStringList paths;
    for (qsizetype i = 0; i < count; ++i) {
        if (tree.writes(i)) {
            const QString folder = tree.relativeFolder(i);
            paths.append(folder.isEmpty() ? tree.fileName(i) : folder + u'/' + tree.fileName(i));
        }
    }
    return paths;
}

} // namespace

TEST(PlaylistTree, NamesFoldersAndFilesByTheirNamesOnDisk)
{
    const struct
    {
        const char *what;
        QList<Summary> library;
        PlaylistTree::Options options;
        QStringList paths;
    } cases[] = {
        // A folder named like the file beside it would be, in either order.
        { "folder named like a file",
            { folder(u"Rock.m3u"_s, u"F"_s), playlist(u"Song"_s, u"F"_s), playlist(u"Rock"_s) }, { u"m3u"_s },
            { u"Rock.m3u/Song.m3u"_s, u"Rock 2.m3u"_s } },
        { "file first", { playlist(u"Rock"_s), folder(u"Rock.m3u"_s, u"F"_s), playlist(u"Song"_s, u"F"_s) },
            { u"m3u"_s }, { u"Rock 2.m3u"_s, u"Rock.m3u/Song.m3u"_s } },
        // A folder keeps the name of the file it would have been.
        { "folder and playlist of one name",
            { folder(u"Trips"_s, u"F"_s), playlist(u"Road"_s, u"F"_s), playlist(u"trips"_s) }, { u"m3u"_s },
            { u"Trips/Road.m3u"_s, u"trips 2.m3u"_s } },
        // Folders of one name in different parents never clash, and are named from their own name.
        { "same name in two parents",
            { folder(u"2023"_s, u"A"_s), folder(u"Jan"_s, u"B"_s, u"A"_s), playlist(u"Week"_s, u"B"_s),
                folder(u"2024"_s, u"C"_s), folder(u"Jan"_s, u"D"_s, u"C"_s), playlist(u"Week"_s, u"D"_s) },
            { u"m3u"_s }, { u"2023/Jan/Week.m3u"_s, u"2024/Jan/Week.m3u"_s } },
        { "same name in one parent",
            { folder(u"Jan"_s, u"A"_s), playlist(u"x"_s, u"A"_s), folder(u"jan"_s, u"B"_s), playlist(u"x"_s, u"B"_s) },
            { u"m3u"_s }, { u"Jan/x.m3u"_s, u"jan 2/x.m3u"_s } },
        // A page set is a folder on disk: a folder playlist of its name is numbered.
        { "page set beside a folder", { folder(u"Rock"_s, u"F"_s), playlist(u"In"_s, u"F"_s), playlist(u"rock"_s) },
            { u"html"_s, true }, { u"Rock/In.html"_s, u"rock 2.html"_s } },
        { "flat", { folder(u"Rock"_s, u"F"_s), playlist(u"Rock"_s, u"F"_s) }, { u"m3u"_s, false, true },
            { u"Rock.m3u"_s, u"Rock 2.m3u"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PlaylistTree tree = PlaylistTree::plan(c.library, c.options);
        EXPECT_EQ(written(tree, c.library.size()).join(u'|').toStdString(), c.paths.join(u'|').toStdString());
        EXPECT_TRUE(tree.refusals().isEmpty());
    }
}

TEST(PlaylistTree, RefusesABranchWhosePathsWouldBeTooLong)
{
    // 2,000 folders each inside the one before, a playlist at the bottom and one beside the top.
    QList<Summary> library;
    constexpr int depth = 2000;
    for (int i = 0; i < depth; ++i)
        library.append(
            folder(u"Folder "_s + QString::number(i), QString::number(i), i ? QString::number(i - 1) : QString()));
    library.append(playlist(u"Deepest"_s, QString::number(depth - 1)));
    library.append(playlist(u"Top"_s));
    // A name too long to sit beside the output folder, with the temporary file written before it.
    library.append(playlist(QString(210, u'x')));
    const qsizetype root = PlaylistTree::maxPathBytes - 220;

    const PlaylistTree tree = PlaylistTree::plan(library, { u"m3u"_s, false, false, root });
    // The deepest folder that fits leaves room for a "/" and a name of one byte below it.
    int firstTooDeep = 0;
    for (qsizetype bytes = root;; ++firstTooDeep) {
        bytes += u"/Folder "_s.size() + QString::number(firstTooDeep).size();
        if (bytes + 2 > PlaylistTree::maxPathBytes)
            break;
    }
    const QList<PlaylistTree::Refusal> expected { { firstTooDeep, true }, { depth + 2, false } };
    EXPECT_EQ(tree.refusals(), expected);
    EXPECT_FALSE(tree.writes(depth));
    EXPECT_TRUE(tree.writes(depth + 1));
    EXPECT_EQ(tree.fileName(depth + 1), u"Top.m3u"_s);
}

TEST(PlaylistTree, MakesFoldersWithoutFollowingLinks)
{
    CoreEnvironment env;
    const QString root = env.path(u"out"_s);
    const QString outside = env.path(u"outside"_s);
    ASSERT_TRUE(QDir().mkpath(root) && QDir().mkpath(outside));
    // A link at every kind of level: the first, one further down, and a dangling one.
    ASSERT_TRUE(QFile::link(outside, root + u"/A"_s));
    ASSERT_TRUE(QDir().mkpath(root + u"/C"_s));
    ASSERT_TRUE(QFile::link(outside, root + u"/C/D"_s));
    ASSERT_TRUE(QFile::link(env.path(u"nowhere"_s), root + u"/E"_s));
    for (const QStringList &levels :
        { QStringList { u"A"_s, u"B"_s }, QStringList { u"C"_s, u"D"_s, u"B"_s }, QStringList { u"E"_s } }) {
        SCOPED_TRACE(levels.join(u'/').toStdString());
        const PlaylistTree::MadeFolder made = PlaylistTree::makeFolders(root, levels);
        EXPECT_TRUE(made.ok) << made.error.toStdString();
        EXPECT_TRUE(made.created);
        QString path = root;
        for (const QString &level : levels) {
            path += u'/' + level;
            EXPECT_TRUE(QFileInfo(path).isDir() && !QFileInfo(path).isSymLink());
        }
    }
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(env.path(u"nowhere"_s)));
    EXPECT_FALSE(PlaylistTree::makeFolders(root, { u"A"_s, u"B"_s }).created);

    // A file is not a folder, and stays.
    writeFileBytes(root + u"/F"_s, "keep");
    const PlaylistTree::MadeFolder blocked = PlaylistTree::makeFolders(root, { u"F"_s, u"G"_s });
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(blocked.error, u"cannot make the folder "_s + root + u"/F"_s);
    EXPECT_EQ(readFileBytes(root + u"/F"_s), "keep");
}
