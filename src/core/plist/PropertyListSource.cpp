/*
 * Supplies the scanner's window of valid UTF-8, either from memory or from a file descriptor, and
 * turns failure offsets back into line numbers. A FileSource first reads a chunk with start().
 * Then either beginUtf8() validates it and starts a thread that fills a ring of kBlocks blocks
 * ahead, or slurp() takes the rest of the input into a QByteArray. more() takes the blocks in
 * order through nextBlock() and puts the kept tail in front of each. It hands each block back with
 * releaseBlock(), which is what lets the reading thread reuse that slot. Failures are recorded at
 * the window's end offset, so a UTF-8 or read error comes out only when the scanner asks past it.
 */
#include "PropertyListSource.h"

#include "PropertyListEncoding.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace plist_detail {

void LineCounter::feed(const char *p, std::size_t n)
{
    // m_afterCr survives between calls, so a CR LF split across two pieces counts once: "a\r" then
    // "\nb" gives one end, and line() is 2.
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\n') {
            if (!m_afterCr)
                ++m_ends;
            m_afterCr = false;
        } else {
            m_afterCr = c == '\r';
            if (m_afterCr)
                ++m_ends;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// MemorySource

bool MemorySource::more(std::size_t)
{
    // A size below m_size means the bytes past the window are malformed; m_base stays 0 here, so
    // `size` is also the input offset of the bad byte.
    if (size != m_size)
        fail(ParseError::BadUtf8, size); // the window stops before the malformed byte
    return false;
}

qint64 MemorySource::lineAt(quint64 offset)
{
    LineCounter lines;
    // The offset is clamped to the input, so an offset past the end gives the line of the last
    // byte.
    lines.feed(data, std::size_t(std::min<quint64>(offset, m_size)));
    return lines.line();
}

// ---------------------------------------------------------------------------------------------------------
// FileSource

struct FileSource::Reader
{
    // Both counters are read and written only under the mutex, and `changed` is signalled after
    // each change, waking either the reader or nextBlock().
    std::mutex mutex;
    std::condition_variable changed;
    quint64 filled = 0; // blocks read, by the reading thread
    quint64 released = 0; // blocks the scanner is done with
    bool stop = false;
    std::thread thread;
};

FileSource::FileSource(int fd)
    : m_fd(fd)
{
}

FileSource::~FileSource()
{
    stopReading();
    std::free(m_blockMemory);
    std::free(m_buffer);
}

bool FileSource::start()
{
    if (!reserve(kChunk))
        return false;
    // A short read is not the end: the loop goes on until the chunk is full or read() returns 0,
    // retrying on EINTR.
    while (m_size < kChunk) {
        const ssize_t n = ::read(m_fd, m_buffer + m_size, kChunk - m_size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(ParseError::ReadFailed, m_size);
            return false;
        }
        if (n == 0) {
            m_eof = true;
            break;
        }
        m_size += std::size_t(n);
    }
    return true;
}

void FileSource::beginUtf8(std::size_t bom)
{
    // The byte order mark leaves the buffer but is counted in m_base, so offsets stay offsets in
    // the file.
    std::memmove(m_buffer, m_buffer + bom, m_size - bom);
    m_size -= bom;
    m_base = bom;
    bool bad = false;
    const std::size_t valid = validateUtf8(reinterpret_cast<const unsigned char *>(m_buffer), m_size, &bad);
    data = m_buffer;
    size = valid;
    // Input that ends inside a sequence is malformed; otherwise a sequence the chunk cut is
    // carried into the first block.
    if (bad || (m_eof && valid != m_size)) {
        m_end = End::BadUtf8;
    } else if (m_eof) {
        m_end = End::Input;
    } else {
        m_carrySize = m_size - valid; // at most three bytes: a character the chunk cut
        std::memcpy(m_carry, m_buffer + valid, m_carrySize);
        startReading();
    }
}

bool FileSource::slurp(QByteArray &all)
{
    // The first chunk is copied as read, unvalidated; a failed read is reported at offset 0.
    all = QByteArray(m_buffer, qsizetype(m_size));
    for (;;) {
        char chunk[65536];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(ParseError::ReadFailed, 0);
            return false;
        }
        if (n == 0)
            return true;
        all.append(chunk, qsizetype(n));
    }
}

void FileSource::startReading()
{
    constexpr std::size_t blockBytes = kHeadroom + kBlock;
    // Each block has kHeadroom bytes in front of its text, where more() puts the tail the scanner
    // keeps.
    m_blockMemory = static_cast<char *>(std::malloc(kBlocks * blockBytes));
    if (!m_blockMemory) {
        // Not reported here: more() reports it as TooLarge when the scanner first asks for more.
        m_end = End::NoMemory;
        return;
    }
    for (std::size_t i = 0; i < kBlocks; ++i) {
        m_blocks[i].memory = m_blockMemory + i * blockBytes;
        m_blocks[i].text = m_blocks[i].memory + kHeadroom;
    }
    m_reader = std::make_unique<Reader>();
    try {
        m_reader->thread = std::thread([this] { readAhead(); });
    } catch (const std::system_error &) {
        m_reader.reset(); // no thread to be had: each block is read when the scanner needs it
    }
}

void FileSource::stopReading()
{
    if (!m_reader)
        return;
    {
        std::lock_guard lock(m_reader->mutex);
        m_reader->stop = true;
    }
    m_reader->changed.notify_all();
    m_reader->thread.join();
    m_reader.reset();
}

void FileSource::readAhead()
{
    Reader &r = *m_reader;
    for (quint64 k = 0;; ++k) {
        {
            std::unique_lock lock(r.mutex);
            // Block k shares its slot with block k - kBlocks, which must have been released first:
            // with kBlocks 4 and released 1, blocks up to 4 may be filled, and block 5 waits.
            r.changed.wait(lock, [&] { return r.stop || k - r.released < kBlocks; });
            if (r.stop)
                return;
        }
        Block &b = m_blocks[k % kBlocks];
        fill(b);
        {
            std::lock_guard lock(r.mutex);
            r.filled = k + 1;
        }
        r.changed.notify_all();
        // The thread ends after the last block; nextBlock() is never asked past it, because more()
        // stops once m_end is not More.
        if (b.end != End::More)
            return;
    }
}

// Reads a whole block, or what is left of the input, and finds how much of it is valid UTF-8.
void FileSource::fill(Block &b)
{
    // The carried bytes lead the block, so the cut character is validated whole.
    std::memcpy(b.text, m_carry, m_carrySize);
    std::size_t n = m_carrySize;
    m_carrySize = 0;
    bool eof = false;
    while (n < kBlock) {
        const ssize_t got = ::read(m_fd, b.text + n, kBlock - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // A failed read drops what the block gathered; size 0 makes more() report ReadFailed
            // at once.
            b.size = 0;
            b.end = End::ReadFailed;
            return;
        }
        if (got == 0) {
            eof = true;
            break;
        }
        n += std::size_t(got);
    }
    bool bad = false;
    b.size = validateUtf8(reinterpret_cast<const unsigned char *>(b.text), n, &bad);
    if (bad || (eof && b.size != n)) {
        b.end = End::BadUtf8;
    } else if (eof) {
        b.end = End::Input;
    } else {
        m_carrySize = n - b.size;
        std::memcpy(m_carry, b.text + b.size, m_carrySize);
        b.end = End::More;
    }
}

FileSource::Block &FileSource::nextBlock()
{
    Block &b = m_blocks[m_taken % kBlocks];
    if (m_reader) {
        Reader &r = *m_reader;
        std::unique_lock lock(r.mutex);
        // filled > m_taken means block m_taken is ready; taking the lock also makes the reader's
        // writes to the block visible here.
        r.changed.wait(lock, [&] { return r.filled > m_taken; });
    } else {
        fill(b);
    }
    ++m_taken;
    return b;
}

void FileSource::releaseBlock()
{
    if (!m_reader)
        return;
    {
        std::lock_guard lock(m_reader->mutex);
        ++m_reader->released;
    }
    m_reader->changed.notify_all();
}

bool FileSource::endWith(End end)
{
    // Always false; Input and More are no failure, only the end of the input.
    switch (end) {
    case End::More:
    case End::Input:
        break;
    case End::BadUtf8:
        fail(ParseError::BadUtf8, endOffset()); // the window stops before the malformed byte
        break;
    case End::ReadFailed:
        fail(ParseError::ReadFailed, endOffset());
        break;
    case End::NoMemory:
        fail(ParseError::TooLarge, endOffset());
        break;
    }
    return false;
}

bool FileSource::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity)
        return true;
    // Doubling keeps repeated growth linear overall, and realloc keeps the bytes already gathered.
    const std::size_t capacity = std::max(bytes, m_capacity * 2);
    char *p = static_cast<char *>(std::realloc(m_buffer, capacity));
    if (!p) {
        fail(ParseError::TooLarge, endOffset());
        return false;
    }
    m_buffer = p;
    m_capacity = capacity;
    return true;
}

// The bytes the scanner keeps go just before the next block, in the room left there for them. An item
// longer than that room is gathered in the buffer instead, which then grows by at least the item's size at
// each refill, so that scanning the item again from its start stays linear in its size.
bool FileSource::more(std::size_t keep)
{
    if (failed)
        return false;
    // Once the window holds the last block, its recorded end is reported only now, so an error the
    // scanner meets before it in the text wins.
    if (m_end != End::More)
        return endWith(m_end);
    const char *tail = data + keep;
    const std::size_t tailSize = size - keep;
    // m_base moves by what is dropped, so offsetOf() keeps giving input offsets after the window
    // moves.
    m_base += keep;
    const bool tailInBuffer = !m_windowInBlock;
    Block *b = &nextBlock();
    // Example: a 10 KiB tail fits the 64 KiB headroom, so it goes into the 10 KiB just before the
    // new block's text, and the window is contiguous without copying the block.
    if (tailSize <= kHeadroom) {
        char *to = b->text - tailSize;
        std::memcpy(to, tail, tailSize);
        // The previous block is released only after its tail is copied out, since the reader may
        // refill that slot at once.
        if (m_windowInBlock)
            releaseBlock();
        m_windowInBlock = true;
        data = to;
        size = tailSize + b->size;
        m_end = b->end;
        return b->size ? true : endWith(m_end);
    }
    if (tailInBuffer) {
        // memmove, since the tail lies inside m_buffer and may overlap its start.
        std::memmove(m_buffer, tail, tailSize);
    } else {
        if (!reserve(tailSize))
            return false;
        std::memcpy(m_buffer, tail, tailSize);
        releaseBlock();
        m_windowInBlock = false;
    }
    m_size = tailSize;
    for (;;) {
        if (!reserve(m_size + b->size))
            return false;
        std::memcpy(m_buffer + m_size, b->text, b->size);
        m_size += b->size;
        m_end = b->end;
        releaseBlock();
        // Blocks are appended until they add at least the tail's size: a 5 MiB tail takes three 2
        // MiB blocks, so the window at least doubles each refill.
        if (m_end != End::More || m_size - tailSize >= tailSize)
            break;
        b = &nextBlock();
    }
    data = m_buffer;
    size = m_size;
    // Only bytes beyond the kept tail count as more input.
    return size > tailSize ? true : endWith(m_end);
}

qint64 FileSource::lineAt(quint64 offset)
{
    // The reading thread is joined first, so this thread alone uses the descriptor; pread() reads
    // at explicit offsets and leaves the file position alone.
    stopReading();
    LineCounter lines;
    char chunk[65536];
    quint64 at = 0;
    while (at < offset) {
        // Offsets count from the start of the file, byte order mark included, as m_base does.
        const ssize_t n = ::pread(m_fd, chunk, std::size_t(std::min<quint64>(sizeof chunk, offset - at)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the file shrank or cannot be read again: the line of what is left
        lines.feed(chunk, std::size_t(n));
        at += quint64(n);
    }
    return lines.line();
}

} // namespace plist_detail
