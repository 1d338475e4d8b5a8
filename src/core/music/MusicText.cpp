#include "MusicText.h"

namespace {

// Plain ASCII is its own NFC and NFKC, and folds by lowering A to Z: most tags and paths are, and they are
// compared for every song of an export, so they skip Unicode's tables and the copies those make.
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

char16_t lowered(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString MusicText::tagKey(QStringView text)
{
    if (isAscii(text)) {
        QString key(text.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(key.data());
        qsizetype kept = 0;
        for (const QChar c : text) {
            const char16_t low = lowered(c.unicode());
            if (isAsciiLetterOrDigit(low))
                out[kept++] = low;
        }
        if (kept > 0) {
            key.truncate(kept);
            return key;
        }
        return pathKey(text).simplified();
    }
    const QString composed = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString key;
    key.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed.at(i);
        if (c.isHighSurrogate() && i + 1 < composed.size()) {
            const char32_t code = QChar::surrogateToUcs4(c, composed.at(i + 1));
            if (QChar::isLetterOrNumber(code) || QChar::isMark(code))
                key.append(c).append(composed.at(i + 1));
            ++i;
            continue;
        }
        if (c.isLetterOrNumber() || c.isMark())
            key.append(c);
    }
    if (key.isEmpty())
        return composed.simplified();
    return key;
}

QString MusicText::pathKey(QStringView path)
{
    if (isAscii(path)) {
        QString key(path.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(key.data());
        for (const QChar c : path)
            *out++ = lowered(c.unicode());
        return key;
    }
    return path.toString().normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString MusicText::extensionKey(QStringView path)
{
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash + 1)
        return QString();
    return path.sliced(dot + 1).toString().toCaseFolded();
}
