/*
 * Turns tags and raw names into path components that FAT32 and exFAT accept, and hands out paths
 * that are unique under those file systems' comparison. safeComponent cleans characters, trims the
 * ends, avoids reserved device names and shortens the name while keeping the extension whole.
 * layout builds a song's three components from it. folderOf and numbered serve the header's claim:
 * folders are recorded by their NFC case-folded key in m_folders and m_taken, so later paths reuse
 * the first spelling and no file takes a folder's key.
 */
#include "DeviceNames.h"

using namespace Qt::StringLiterals;

namespace {

bool isReserved(const QString &name)
{
    // Windows reads these as devices whatever follows the first dot, and ignores trailing spaces before it.
    QString base = name.section(u'.', 0, 0);
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    if (base == "CON"_L1 || base == "PRN"_L1 || base == "AUX"_L1 || base == "NUL"_L1)
        return true;
    // Only COM1 to COM9 and LPT1 to LPT9 match: "COM0" fails the digit test and "COM10" fails the
    // size test.
    return base.size() == 4 && (base.startsWith("COM"_L1) || base.startsWith("LPT"_L1)) && base[3] >= u'1'
        && base[3] <= u'9';
}

QString cleanCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'/' || c == u'\\')
            out += u'-';
        else if (c < 0x20 || c == 0x7F || QStringView(u"<>:\"|?*").contains(ch))
            out += u'_';
        else
            out += ch;
    }
    return out;
}

void trimEnds(QString &text)
{
    while (text.startsWith(u' '))
        text.remove(0, 1);
    // Leading dots are kept, so " a. " becomes "a" but ".a" stays ".a".
    while (text.endsWith(u' ') || text.endsWith(u'.'))
        text.chop(1);
}

// The first `units` UTF-16 units of `text`, never half a surrogate pair.
QString leftUnits(const QString &text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    // A cut just after a high surrogate drops it too: with units 3 and a high surrogate at index
    // 2, two units are kept.
    if (units > 0 && text[units - 1].isHighSurrogate())
        --units;
    return text.left(units);
}

} // namespace

QString DeviceNames::safeComponent(const QString &name, const QString &extension, const QString &fallback)
{
    QString ext = cleanCharacters(extension.normalized(QString::NormalizationForm_C));
    trimEnds(ext);
    const QString suffix = ext.isEmpty() ? QString() : u'.' + ext;
    QString base = cleanCharacters(name.normalized(QString::NormalizationForm_C));
    trimEnds(base);
    if (base.isEmpty())
        base = fallback;
    // The check runs after the fallback and looks only before the first dot, so a base of
    // "aux.tar" becomes "_aux.tar".
    if (isReserved(base))
        base.prepend(u'_');
    // The base gets what the suffix leaves: with extension "flac", that is 255 - 5 = 250 units.
    base = leftUnits(base, maxComponent - suffix.size());
    // Shortening may leave a space or a dot at the end again.
    trimEnds(base);
    if (base.isEmpty())
        base = fallback;
    return base + suffix;
}

QStringList DeviceNames::layout(const Tags &tags, const QString &extension)
{
    const QString artist = !tags.albumArtist.trimmed().isEmpty() ? tags.albumArtist : tags.artist;
    QString number;
    if (tags.track > 0) {
        // Track 7 gives "07" and track 123 stays "123"; with discCount 2 and disc 1, the result is
        // "1-07 ".
        number = u"%1"_s.arg(tags.track, 2, 10, QChar(u'0'));
        if (tags.discCount > 1 && tags.disc > 0)
            number = QString::number(tags.disc) + u'-' + number;
        number += u' ';
    }
    QString title = tags.title;
    trimEnds(title);
    if (title.isEmpty())
        title = u"Unknown Title"_s;
    return { safeComponent(artist, QString(), u"Unknown Artist"_s),
        safeComponent(tags.album, QString(), u"Unknown Album"_s), safeComponent(number + title, extension) };
}

QString DeviceNames::keyOf(const QString &path)
{
    return path.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString DeviceNames::folderOf(const QStringList &components)
{
    QString folder;
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        // The parents come in their first-given spelling: if "ABBA" was claimed first, "abba/Gold"
        // comes out as "ABBA/Gold".
        const QString path = (folder.isEmpty() ? QString() : folder + u'/') + components[i];
        const QString key = keyOf(path);
        // The key of a folder is taken as well, so that no file takes a folder's name.
        folder = m_folders.value(key);
        if (folder.isEmpty()) {
            folder = path;
            m_folders.insert(key, path);
            m_taken.insert(key);
        }
    }
    return folder;
}

QString DeviceNames::numbered(const QString &name, int n)
{
    if (n <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Because dot must be above 0, ".flac" counts as having no extension and becomes ".flac 2".
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QString tail = u' ' + QString::number(n) + suffix;
    // For "Song.mp3" with n 2, the tail is " 2.mp3", so the base is cut to 255 - 6 units and the
    // result is "Song 2.mp3".
    QString base = leftUnits(dot > 0 ? name.left(dot) : name, maxComponent - tail.size());
    return base + tail;
}
