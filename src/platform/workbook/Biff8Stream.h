#pragma once

#include <QtGlobal>

#include <cstring>

namespace wb {

class OutputBuffer;

// BIFF8 records on an output: each record is built in a buffer of the largest record size and
// goes out whole with its header (id, length). Positions are offsets in the stream, as BIFF
// records give them.
class Biff8Stream {
public:
    static constexpr int kMaxData = 8224;  // data bytes of one record

    Biff8Stream(OutputBuffer& out, qint64 streamStart);
    Biff8Stream(const Biff8Stream&) = delete;
    Biff8Stream& operator=(const Biff8Stream&) = delete;

    void begin(quint16 id);
    void put8(quint8 value) { m_data[m_size++] = char(value); }
    void put16(quint16 value);
    void put32(quint32 value);
    void putBytes(const void* data, int size)
    {
        std::memcpy(m_data + m_size, data, std::size_t(size));
        m_size += size;
    }
    void zeros(int count);
    // Takes the next bytes of the record for the caller to fill.
    char* take(int size)
    {
        char* at = m_data + m_size;
        m_size += size;
        return at;
    }
    // Data bytes still free in the record being built.
    int room() const { return kMaxData - m_size; }
    // Data bytes in it so far.
    int size() const { return m_size; }
    void end();

    // Stream offset of the next byte: within the record being built, if one is.
    qint64 position() const;
    // Stream offset of the record being built.
    qint64 recordPosition() const;
    void patch32(qint64 position, quint32 value);

private:
    OutputBuffer& m_out;
    qint64 m_streamStart;
    quint16 m_id = 0;
    int m_size = 0;
    bool m_open = false;
    char m_record[4 + kMaxData];
    char* const m_data = m_record + 4;
};

}  // namespace wb
