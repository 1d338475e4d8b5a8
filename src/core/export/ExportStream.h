#pragma once

#include "Common.h"

#include <QString>
#include <memory>

// An export file written while its text is still being made: each piece of text handed over is encoded and
// written by a thread of its own, so that writing one piece overlaps making the next, and the whole text is
// never held at once. Otherwise the steps of Common::writeExport(): an existing file that is not writable is
// left alone; the pieces go to a temporary file that replaces the target only once all were written and
// synced; a failure is answered once, by finish(), on the thread that made the text.
class ExportStream
{
public:
    // A piece of about this many characters is worth handing over.
    static constexpr qsizetype pieceSize = qsizetype(1) << 20;

    ExportStream(const QString &path, Common::Encoding encoding);
    // Without finish(), nothing is put in place of the target.
    ~ExportStream();
    ExportStream(const ExportStream &) = delete;
    ExportStream &operator=(const ExportStream &) = delete;

    // Hands over the text made so far, which is left empty. A piece must not end inside a surrogate pair.
    void write(QString &text);
    // Writes what is still waiting, syncs and puts the file in place of the target. Answers whether the file
    // was written.
    bool finish();

private:
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    bool m_finished = false;
};
