/*
 * Makes short real audio files for tests by running ffmpeg. haveFfmpeg tells whether an ffmpeg
 * executable is on the search path, and writeAudio assumes it is, so a caller can check first.
 * writeAudio turns the fields of an AudioTagsToWrite into ffmpeg metadata options and then waits
 * for the run to end.
 */
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Tiny real audio files, made with ffmpeg: silence of a given length carrying the given tags.
struct AudioTagsToWrite
{
    QString title;
    QString artist = {};
    QString album = {};
    QString albumArtist = {};
    // A disc or track of 0 writes no tag at all, because the lambda in writeAudio skips empty
    // values.
    int disc = 0;
    int track = 0;
};

inline bool haveFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// Writes `path` (its type from its extension: mp3, flac, ogg, m4a, ...) as `seconds` of silence with `tags`.
inline bool writeAudio(const QString &path, double seconds, const AudioTagsToWrite &tags)
{
    QDir().mkpath(QFileInfo(path).path());
    // Input is generated silence at 8000 Hz mono, cut to `seconds` by -t. -y overwrites an
    // existing file without asking, so the same path can be written again.
    QStringList arguments { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("anullsrc=r=8000:cl=mono"), QStringLiteral("-t"), QString::number(seconds) };
    const auto tag = [&arguments](const char *key, const QString &value) {
        // Empty values add no -metadata option, so a default-constructed field leaves that tag out
        // of the file.
        if (!value.isEmpty())
            arguments << QStringLiteral("-metadata") << QString::fromLatin1(key) + u'=' + value;
    };
    tag("title", tags.title);
    tag("artist", tags.artist);
    tag("album", tags.album);
    tag("album_artist", tags.albumArtist);
    tag("disc", tags.disc ? QString::number(tags.disc) : QString());
    tag("track", tags.track ? QString::number(tags.track) : QString());
    // MP3 is encoded with libmp3lame at 8 kbit/s. Every other extension uses ffmpeg's default
    // encoder for its container.
    if (path.endsWith(QStringLiteral(".mp3")))
        arguments << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-b:a")
                  << QStringLiteral("8k");
    arguments << path;
    QProcess ffmpeg;
    // ffmpeg's error output goes to the test's own stderr, where it shows next to the failure.
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), arguments);
    // True only when ffmpeg finished within 60 s, did not crash and exited with 0. A timeout
    // returns false.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}
