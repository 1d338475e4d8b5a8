/*
 * Provides string helpers for slash-separated paths that work on the text alone; only
 * homeDirectory reads anything from the system. Most helpers first strip trailing slashes and
 * treat a lone "/" as the root, which they keep. pathComponents splits a path into a list where a
 * leading or trailing "/" is an entry of its own, and pathWithComponents joins such a list again.
 */
#include "PathUtils.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace PathUtils {

QString homeDirectory()
{
    QString home = QDir::homePath();
    // The size check keeps a lone "/" as the home folder rather than chopping it to empty.
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    return home;
}

QStringList pathComponents(const QString &path)
{
    QStringList components;
    if (path.isEmpty())
        return components;
    if (path.startsWith(u'/'))
        components.append(u"/"_s);
    for (const QString &piece : path.split(u'/', Qt::SkipEmptyParts))
        components.append(piece);
    // "/a/b/" gives "/", "a", "b", "/", while "/" alone gives a single "/".
    if (path.size() > 1 && path.endsWith(u'/'))
        components.append(u"/"_s);
    return components;
}

QString pathWithComponents(const QStringList &components)
{
    QString path;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString &c = components.at(i);
        // A "/" counts only as the first entry, where it makes the path absolute: "/", "a", "b"
        // joins to "/a/b".
        if (c == u"/"_s) {
            if (i == 0)
                path = u"/"_s;
            continue; // a trailing "/" component adds nothing
        }
        if (!path.isEmpty() && !path.endsWith(u'/'))
            path += u'/';
        path += c;
    }
    return path;
}

QString stringByStandardizingPath(const QString &path)
{
    QString expanded = path;
    // Only a bare "~" or a path starting "~/" is expanded; "~name" is left as it is.
    if (expanded == u"~"_s || expanded.startsWith(u"~/"_s))
        expanded = homeDirectory() + expanded.mid(1);
    if (expanded.isEmpty())
        return expanded;

    const bool absolute = expanded.startsWith(u'/');
    QStringList out;
    for (const QString &piece : expanded.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"."_s)
            continue;
        // ".." is resolved only in absolute paths and is dropped at the root, so "/../a" gives
        // "/a"; in a relative path "a/../b" stays as it is.
        if (piece == u".."_s && absolute) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(piece);
    }
    QString result = out.join(u'/');
    if (absolute)
        result.prepend(u'/');
    return result;
}

QString stringByAppendingPathComponent(const QString &path, const QString &component)
{
    QString c = component;
    while (c.startsWith(u'/'))
        c.remove(0, 1);
    if (path.isEmpty())
        return c;
    QString base = path;
    // ("/a//", "/b") gives "/a/b"; a base of "/" stays "/" and takes the component through the
    // branch below.
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (c.isEmpty())
        return base;
    if (base.endsWith(u'/'))
        return base + c;
    return base + u'/' + c;
}

namespace {
QString withoutTrailingSlashes(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}
} // namespace

QString lastPathComponent(const QString &path)
{
    QString p = withoutTrailingSlashes(path);
    if (p == u"/"_s)
        return p;
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? p : p.mid(slash + 1);
}

QString stringByDeletingLastPathComponent(const QString &path)
{
    QString p = withoutTrailingSlashes(path);
    if (p == u"/"_s)
        return p;
    const qsizetype slash = p.lastIndexOf(u'/');
    // A path with no slash, such as "file", has an empty parent, and "/a" has "/" as its parent.
    if (slash < 0)
        return QString(u""_s);
    if (slash == 0)
        return u"/"_s;
    // Trims again because "a//b" would otherwise leave "a/".
    return withoutTrailingSlashes(p.left(slash));
}

QString pathExtension(const QString &path)
{
    const QString last = lastPathComponent(path);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot < 0 || last == u"/"_s)
        return QString(u""_s);
    // "a/b.tar.gz" gives "gz", since only the last dot counts.
    return last.mid(dot + 1);
}

QString stringByDeletingPathExtension(const QString &path)
{
    QString p = withoutTrailingSlashes(path);
    const QString last = lastPathComponent(p);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot < 0 || last == u"/"_s)
        return p;
    // Cuts the dot and everything after it: in "/x/song.mp3" the last component has size 8 with
    // its dot at 4, so 4 characters go and "/x/song" remains.
    return p.left(p.size() - (last.size() - dot));
}

} // namespace PathUtils
