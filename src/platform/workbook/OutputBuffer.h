#pragma once

#include <QtGlobal>

#include <cstring>
#include <vector>

namespace wb {

// Buffered, little-endian writing to an open file, in large writes. Bytes already written can
// be rewritten (patch) once their value is known. The first failure sticks: later writes are
// dropped and finish() reports it.
class OutputBuffer {
public:
    explicit OutputBuffer(int fd, std::size_t capacity = std::size_t(1) << 20);

    void write(const void* data, std::size_t size)
    {
        if (m_buffer.size() - m_used < size && !makeRoom(size))
            return;
        std::memcpy(m_buffer.data() + m_used, data, size);
        m_used += size;
    }
    void put8(quint8 value) { write(&value, 1); }
    void put16(quint16 value);
    void put32(quint32 value);
    void zeros(std::size_t count);

    // Offset from the start of the file of the next byte written.
    qint64 position() const { return m_flushed + qint64(m_used); }
    void patch(qint64 position, const void* data, std::size_t size);
    void patch32(qint64 position, quint32 value);

    // Writes out what is buffered; false when any write failed.
    bool finish();

private:
    bool makeRoom(std::size_t size);
    bool flush();
    bool writeAll(const char* data, std::size_t size);

    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    qint64 m_flushed = 0;  // bytes already in the file
    bool m_failed = false;
};

}  // namespace wb
