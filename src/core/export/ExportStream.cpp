#include "ExportStream.h"

#include "core/platform/FileManager.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

struct ExportStream::Writer
{
    // At most this many pieces wait: the text is made faster than a disk takes it.
    static constexpr std::size_t maxWaiting = 4;

    Writer(const QString &path, Common::Encoding encoding)
        : path(path)
        , encoding(encoding)
    {
    }

    // The writing thread's loop; without a thread of its own, put() and end() write at once.
    void run()
    {
        file.emplace(path);
        for (;;) {
            QString piece;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !pieces.empty() || last; });
                if (pieces.empty())
                    break;
                piece = std::move(pieces.front());
                pieces.pop_front();
            }
            changed.notify_all();
            put(piece);
        }
        end();
    }

    void put(const QString &piece)
    {
        // After a failure the rest is only taken off the queue.
        if (ok)
            ok = file->write(Common::encode(piece, encoding));
    }

    void end()
    {
        ok = ok && commit && file->commit();
        file.reset();
    }

    const QString path;
    const Common::Encoding encoding;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QString> pieces;
    bool last = false; // no more pieces will come
    bool commit = false; // put the file in place once the pieces are written
    // The writing thread's own while it runs.
    std::optional<FileManager::AtomicFile> file;
    bool ok = true;
    std::thread thread;
};

ExportStream::ExportStream(const QString &path, Common::Encoding encoding)
{
    if (!Common::mayWriteExportTo(path))
        return;
    m_writer = std::make_unique<Writer>(path, encoding);
    try {
        m_writer->thread = std::thread([writer = m_writer.get()] { writer->run(); });
    } catch (const std::system_error &) {
        m_writer->file.emplace(path); // no thread to be had: each piece is written when handed over
    }
}

ExportStream::~ExportStream()
{
    if (!m_writer || !m_writer->thread.joinable())
        return; // a file not committed is dropped with the writer
    {
        std::lock_guard lock(m_writer->mutex);
        m_writer->last = true;
    }
    m_writer->changed.notify_all();
    m_writer->thread.join();
}

void ExportStream::write(QString &text)
{
    if (!m_writer || text.isEmpty()) {
        text.clear();
        return;
    }
    if (!m_writer->thread.joinable()) {
        m_writer->put(text);
        text = QString();
        return;
    }
    {
        std::unique_lock lock(m_writer->mutex);
        m_writer->changed.wait(lock, [this] { return m_writer->pieces.size() < Writer::maxWaiting; });
        m_writer->pieces.push_back(std::move(text));
    }
    m_writer->changed.notify_all();
    text = QString();
}

bool ExportStream::finish()
{
    Q_ASSERT(!m_finished);
    m_finished = true;
    bool written = false;
    if (m_writer && !m_writer->thread.joinable()) {
        m_writer->commit = true;
        m_writer->end();
        written = m_writer->ok;
    } else if (m_writer) {
        {
            std::lock_guard lock(m_writer->mutex);
            m_writer->last = true;
            m_writer->commit = true;
        }
        m_writer->changed.notify_all();
        m_writer->thread.join();
        written = m_writer->ok;
    }
    return written;
}
