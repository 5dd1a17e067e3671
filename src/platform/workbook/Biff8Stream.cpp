/*
 * Collects one record at a time in a fixed buffer: begin resets it, the put calls append
 * little-endian data, and end fills in the header and writes it all out. The put calls check no
 * bounds, so callers must keep within room().
 */
#include "platform/workbook/Biff8Stream.h"

#include "platform/workbook/OutputBuffer.h"

#include <QtEndian>

namespace wb {

Biff8Stream::Biff8Stream(OutputBuffer& out, qint64 streamStart) : m_out(out), m_streamStart(streamStart) {}

void Biff8Stream::begin(quint16 id)
{
    Q_ASSERT(!m_open);
    m_id = id;
    m_size = 0;
    m_open = true;
}

void Biff8Stream::put16(quint16 value)
{
    qToLittleEndian(value, m_data + m_size);
    m_size += 2;
}

void Biff8Stream::put32(quint32 value)
{
    qToLittleEndian(value, m_data + m_size);
    m_size += 4;
}

void Biff8Stream::zeros(int count)
{
    std::memset(m_data + m_size, 0, std::size_t(count));
    m_size += count;
}

void Biff8Stream::end()
{
    Q_ASSERT(m_open && m_size <= kMaxData);
    qToLittleEndian(m_id, m_record);
    qToLittleEndian(quint16(m_size), m_record + 2);
    m_out.write(m_record, std::size_t(4 + m_size));
    m_open = false;
}

qint64 Biff8Stream::recordPosition() const
{
    return m_out.position() - m_streamStart;
}

// With a record begun at offset 100 and 6 data bytes put, this gives 110, counting the 4 header
// bytes.
qint64 Biff8Stream::position() const
{
    return recordPosition() + (m_open ? 4 + m_size : 0);
}

void Biff8Stream::patch32(qint64 position, quint32 value)
{
    m_out.patch32(m_streamStart + position, value);
}

}  // namespace wb
