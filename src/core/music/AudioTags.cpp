#include "AudioTags.h"

#include <QFile>
#include <mutex>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>

namespace {

// A music folder holds thousands of files; TagLib's complaint about each broken one would bury the progress line.
// What was skipped is counted instead.
class Quiet : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override { }
};

QString fromTagLib(const TagLib::String &text)
{
    return QString::fromStdWString(text.toWString()).trimmed();
}

// "3" or "3/12": the number before any "/".
int leadingNumber(const TagLib::PropertyMap &properties, const char *key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty())
        return 0;
    const QString text = fromTagLib(found->second.front());
    return text.section(u'/', 0, 0).trimmed().toInt();
}

QString firstOf(const TagLib::PropertyMap &properties, const char *key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty())
        return QString();
    return fromTagLib(found->second.front());
}

} // namespace

AudioTags::Outcome AudioTags::read(IndexedFile &file)
{
    const QByteArray name = QFile::encodeName(file.path);
    {
        // TagLib says "not audio" for a file it cannot open as well; the two are counted apart.
        QFile probe(file.path);
        if (!probe.open(QIODevice::ReadOnly))
            return Outcome::Unreadable;
    }
    static Quiet quiet;
    static std::once_flag quietened;
    std::call_once(quietened, [] { TagLib::setDebugListener(&quiet); });
    const TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull())
        return Outcome::NotAudio;
    const TagLib::AudioProperties *audio = ref.audioProperties();
    const TagLib::Tag *tag = ref.tag();
    if (!audio || !tag || !ref.file()->isValid() || audio->lengthInMilliseconds() <= 0)
        return Outcome::BrokenTags;
    file.durationMs = audio->lengthInMilliseconds();
    file.title = fromTagLib(tag->title());
    file.artist = fromTagLib(tag->artist());
    file.album = fromTagLib(tag->album());
    file.track = int(tag->track());
    const TagLib::PropertyMap properties = ref.file()->properties();
    file.albumArtist = firstOf(properties, "ALBUMARTIST");
    file.disc = leadingNumber(properties, "DISCNUMBER");
    return Outcome::Read;
}
