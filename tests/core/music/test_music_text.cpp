#include "core/music/MusicText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Pair
{
    QString a;
    QString b;
    bool same;
};

TEST(MusicText, TagKeysAgreeAcrossCasePunctuationSpacingAndUnicodeForm)
{
    const Pair cases[] = {
        { u"Don't Stop"_s, u"Don\u2019t  stop"_s, true },
        { u"Don't Stop"_s, u"DONT STOP"_s, true },
        { u"AC/DC"_s, u"ac dc"_s, true },
        { u"Caf\u00e9"_s, u"Cafe\u0301"_s, true }, // NFC and NFD
        { u"\ufb01ne"_s, u"fine"_s, true }, // a ligature
        { u"  Song (Live) "_s, u"song live"_s, true },
        { u"Caf\u00e9"_s, u"Cafe"_s, false }, // an accent is a letter of its own
        { u"Song"_s, u"Song 2"_s, false },
        // Names of nothing but punctuation still tell songs apart.
        { u"..."_s, u"!!!"_s, false },
        { u"..."_s, u" ... "_s, true },
    };
    for (const Pair &c : cases) {
        SCOPED_TRACE(QString(c.a + u" | "_s + c.b).toStdString());
        EXPECT_EQ(MusicText::tagKey(c.a) == MusicText::tagKey(c.b), c.same);
    }
}

TEST(MusicText, PathKeysFoldCaseAndUnicodeFormOnly)
{
    const Pair cases[] = {
        { u"/M/Caf\u00e9/01 A.mp3"_s, u"/m/CAFE\u0301/01 a.MP3"_s, true },
        { u"/m/a b.mp3"_s, u"/m/a  b.mp3"_s, false },
        { u"/m/a-b.mp3"_s, u"/m/ab.mp3"_s, false },
    };
    for (const Pair &c : cases) {
        SCOPED_TRACE(QString(c.a + u" | "_s + c.b).toStdString());
        EXPECT_EQ(MusicText::pathKey(c.a) == MusicText::pathKey(c.b), c.same);
    }
    EXPECT_EQ(MusicText::extensionKey(u"/a.b/Song.FLAC"_s), u"flac"_s);
    EXPECT_EQ(MusicText::extensionKey(u"/a.b/Song"_s), QString());
    EXPECT_EQ(MusicText::extensionKey(u"/a/.hidden"_s), QString());
}

// Plain ASCII takes a short way to its keys; any other character the Unicode way. Every ASCII character beside
// an accented one (which sends the text the Unicode way) must give what it gives alone.
TEST(MusicText, PlainAsciiKeysAgreeWithTheUnicodeWay)
{
    const QString accent = u"\u00e9"_s;
    for (char16_t c = 0; c < 0x80; ++c) {
        const QString alone(QChar { c });
        const QString accented = alone + accent;
        SCOPED_TRACE(int(c));
        EXPECT_EQ(MusicText::pathKey(accented), QString(MusicText::pathKey(alone) + accent));
        const QString kept = QChar(c).isLetterOrNumber() ? MusicText::tagKey(alone) : QString();
        EXPECT_EQ(MusicText::tagKey(accented), QString(kept + accent));
        if (c != u'.' && c != u'/' && c != u'\\') {
            EXPECT_EQ(MusicText::extensionKey(QString(u"/a/b."_s + accented)),
                QString(MusicText::extensionKey(QString(u"/a/b."_s + alone)) + accent));
        }
        const QString tag = u"A -b"_s + alone;
        QString appended = u"x"_s;
        MusicText::appendTagKey(tag, appended);
        EXPECT_EQ(appended, QString(u"x"_s + MusicText::tagKey(tag)));
    }
    // Nothing kept: the whole text, folded and trimmed, both ways.
    EXPECT_EQ(MusicText::tagKey(u" .A. "_s), u"a"_s);
    EXPECT_EQ(MusicText::tagKey(u" .. ! "_s), u".. !"_s);
    EXPECT_EQ(MusicText::tagKey(u" .. \u2019 "_s), u".. \u2019"_s);
}

} // namespace
