#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Names of files and folders on a stick or a phone: FAT32 and exFAT refuse some characters and names that Linux
// takes, and compare names without regard to case, so two names that differ only in case are one file there.
// Every name given out is safe there and unique among the names this object gave, compared as those file
// systems compare them (case folded, and in one Unicode form, since a phone may normalise).
class DeviceNames
{
public:
    // What a song's place in the layout is chosen from.
    struct Tags
    {
        QString albumArtist;
        QString artist;
        QString album;
        QString title;
        int track = 0;
        int disc = 0;
        int discCount = 0;
    };

    static constexpr qsizetype maxComponent = 255; // UTF-16 units, the limit of both file systems

    // `name` as one component FAT takes: none of <>:"/\|?* or control characters ("/" and "\" become "-", the
    // others "_"), no leading space, no trailing dot or space, not a reserved device name (CON, PRN, AUX, NUL,
    // COM1-9, LPT1-9, with or without an extension: "_" goes before it), at most maxComponent units with
    // `extension` (without its dot; may be empty) kept whole, in NFC. An empty result becomes `fallback`.
    static QString safeComponent(
        const QString &name, const QString &extension = QString(), const QString &fallback = QStringLiteral("_"));

    // The components of a song's place, "Artist/Album/NN Title.ext": the album artist, or the artist when
    // there is none ("Unknown Artist" without either); the album ("Unknown Album"); the track number as two
    // digits (none without one), after the disc number and "-" when the album has several discs; the title
    // ("Unknown Title"); and `extension`. Each component is safe, not yet unique.
    static QStringList layout(const Tags &tags, const QString &extension);

    // The path below the device's folder for the file `components` name (each already safe): folders keep
    // the spelling they were first given, and a file whose name is taken gets " 2", " 3", ... before its
    // extension. `isFree`, when given, may refuse a path too (a file of someone else's already there).
    template<typename Free> QString claim(const QStringList &components, Free isFree)
    {
        const QString folder = folderOf(components);
        const QString &name = components.constLast();
        for (int n = 1;; ++n) {
            QString path = (folder.isEmpty() ? QString() : folder + u'/') + numbered(name, n);
            const QString key = keyOf(path);
            if (m_taken.contains(key))
                continue;
            m_taken.insert(key);
            if (isFree(path))
                return path;
        }
    }
    QString claim(const QStringList &components)
    {
        return claim(components, [](const QString &) { return true; });
    }

    // How these file systems tell two names apart: NFC, case folded.
    static QString keyOf(const QString &path);

private:
    // The folders of `components` in the spelling each was first given.
    QString folderOf(const QStringList &components);
    // `name` with " n" before its extension when n > 1, shortened to fit.
    static QString numbered(const QString &name, int n);

    QSet<QString> m_taken;
    QHash<QString, QString> m_folders; // key -> spelling
};
