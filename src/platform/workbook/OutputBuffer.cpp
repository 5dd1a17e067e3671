/*
 * Collects small writes in memory and passes them to the descriptor in blocks. Bytes move from
 * m_buffer to the file only in flush(), which advances m_flushed; that count divides the output
 * into a part patch() must rewrite in the file and a part it can still change in memory. The
 * descriptor has to start at offset 0 for positions to match the file, and the caller must call
 * finish(), since the last block is not written otherwise.
 */
#include "platform/workbook/OutputBuffer.h"

#include <QtEndian>

#include <cerrno>
#include <unistd.h>

namespace wb {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : m_fd(fd), m_buffer(capacity) {}

void OutputBuffer::put16(quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    write(&le, 2);
}

void OutputBuffer::put32(quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    write(&le, 4);
}

void OutputBuffer::zeros(std::size_t count)
{
    static const char kZeros[4096] = {};
    while (count > 0) {
        const std::size_t n = std::min(count, sizeof kZeros);
        write(kZeros, n);
        count -= n;
    }
}

void OutputBuffer::patch(qint64 position, const void* data, std::size_t size)
{
    if (m_failed)
        return;
    const char* bytes = static_cast<const char*>(data);
    // A patch may straddle the boundary: with 1000 bytes flushed, 4 bytes at 998 go half into the
    // file and half to the start of the buffer. pwrite leaves the file offset alone, so later
    // flushes still append. The range must lie within what has been written.
    while (size > 0 && position < m_flushed) {  // the part already in the file
        const ssize_t n = ::pwrite(m_fd, bytes, std::min<qint64>(qint64(size), m_flushed - position), position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            return;
        }
        bytes += n;
        size -= std::size_t(n);
        position += n;
    }
    if (size > 0)
        std::memcpy(m_buffer.data() + (position - m_flushed), bytes, size);
}

void OutputBuffer::patch32(qint64 position, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    patch(position, &le, 4);
}

bool OutputBuffer::finish()
{
    return flush() && !m_failed;
}

bool OutputBuffer::makeRoom(std::size_t size)
{
    if (!flush())
        return false;
    // A single write larger than the whole buffer makes it grow, so write() can copy in one piece.
    if (m_buffer.size() < size)
        m_buffer.resize(size);
    return true;
}

bool OutputBuffer::flush()
{
    if (m_failed)
        return false;
    if (m_used > 0) {
        if (!writeAll(m_buffer.data(), m_used)) {
            m_failed = true;
            return false;
        }
        m_flushed += qint64(m_used);
        m_used = 0;
    }
    return true;
}

bool OutputBuffer::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Writing nothing counts as a failure too; otherwise the loop could spin without progress.
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace wb
