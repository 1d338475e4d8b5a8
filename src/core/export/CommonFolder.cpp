/*
 * Counts, for every song whose location is a file path, each folder prefix before a slash,
 * skipping bare roots and locations with a scheme. The most-counted prefix wins; ties go to the
 * deeper folder, then the lesser text, so the result does not depend on hash order.
 */
#include "CommonFolder.h"

#include <QHash>

namespace {

// Whether `prefix` of a location is only its root: nothing that a rule should start from.
bool isRootOnly(QStringView prefix)
{
    if (prefix.isEmpty() || prefix == u"/" || prefix.endsWith(u':'))
        return true;
    // "//server" without its share
    return prefix.startsWith(u"//") && prefix.indexOf(u'/', 2) < 0;
}

bool isFile(const QString &location)
{
    if (location.isEmpty())
        return false;
    const qsizetype scheme = location.indexOf(u"://");
    // "smb://..." is an address; "//server/share" and "C:/..." are files.
    return scheme <= 1;
}

} // namespace

CommonFolder CommonFolder::of(const SongList &songs)
{
    CommonFolder result;
    QHash<QStringView, qsizetype> counts;
    for (const SongPtr &song : songs) {
        const QString &location = song->getLocation();
        if (!isFile(location))
            continue;
        ++result.withFile;
        // The keys are views into each song's location string, valid only while the songs keep it.
        for (qsizetype slash = location.indexOf(u'/'); slash >= 0; slash = location.indexOf(u'/', slash + 1)) {
            const QStringView prefix = QStringView(location).first(slash);
            if (!isRootOnly(prefix))
                ++counts[prefix];
        }
    }
    qsizetype bestDepth = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const qsizetype depth = it.key().count(u'/');
        const bool better = it.value() > result.under
            || (it.value() == result.under
                && (depth > bestDepth || (depth == bestDepth && it.key() < QStringView(result.folder))));
        if (better) {
            bestDepth = depth;
            result.folder = it.key().toString();
            result.under = it.value();
        }
    }
    return result;
}
