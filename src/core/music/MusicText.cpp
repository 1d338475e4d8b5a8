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

void MusicText::appendTagKey(QStringView text, QString &out)
{
    if (!isAscii(text)) {
        out.append(tagKey(text));
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *end = begin;
    for (const QChar c : text) {
        const char16_t low = lowered(c.unicode());
        if (isAsciiLetterOrDigit(low))
            *end++ = low;
    }
    out.truncate(start + (end - begin));
    if (end == begin)
        out.append(pathKey(text).simplified());
}

QString MusicText::tagKey(QStringView text)
{
    if (isAscii(text)) {
        QString key;
        appendTagKey(text, key);
        return key;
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
    QString key;
    appendPathKey(path, key);
    return key;
}

void MusicText::appendPathKey(QStringView path, QString &out)
{
    if (!isAscii(path)) {
        out.append(path.toString().normalized(QString::NormalizationForm_C).toCaseFolded());
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + path.size());
    char16_t *key = reinterpret_cast<char16_t *>(out.data()) + start;
    for (const QChar c : path)
        *key++ = lowered(c.unicode());
}

QString MusicText::extensionKey(QStringView path)
{
    // From the end, the dot before any separator: one pass over a short stretch, for every candidate file.
    qsizetype dot = -1;
    qsizetype i = path.size() - 1;
    for (; i >= 0; --i) {
        const char16_t c = path[i].unicode();
        if (c == u'/' || c == u'\\')
            break;
        if (c == u'.' && dot < 0)
            dot = i;
    }
    if (dot <= i + 1)
        return QString();
    const QStringView extension = path.sliced(dot + 1);
    return isAscii(extension) ? pathKey(extension) : extension.toString().toCaseFolded();
}
