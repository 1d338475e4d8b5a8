#pragma once

#include <QString>
#include <QStringView>

// The keys two names are compared by when a song is looked for among files that a tagger, another program or
// another file system may have written differently.
class MusicText
{
public:
    MusicText() = delete;

    // A tag as compared: compatibility-composed (NFKC, so "ﬁ" and "fi", NFD and NFC agree), case-folded, and
    // with only letters, marks and digits kept: punctuation, symbols and spacing are dropped, so that "Don't
    // Stop", "Don’t  stop" and "dont stop" agree. A tag that has no letter or digit at all ("...") keeps its
    // characters, folded and trimmed, so that it still tells songs apart.
    static QString tagKey(QStringView text);
    // The same key appended to `out`, so that keys made of several tags need no copies of their own.
    static void appendTagKey(QStringView text, QString &out);
    // A path as compared: NFC and case-folded, nothing dropped.
    static QString pathKey(QStringView path);
    // The same key appended to `out`: with a text kept for many keys, plain ASCII costs no allocation.
    static void appendPathKey(QStringView path, QString &out);
    // The extension of the last component of `path`, case-folded, without the "."; empty when it has none.
    static QString extensionKey(QStringView path);
};
