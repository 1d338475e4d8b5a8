#include "MusicText.h"

QString MusicText::tagKey(QStringView text)
{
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
