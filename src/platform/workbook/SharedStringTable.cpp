/*
 * Writes the pool's texts in index order, so that a cell can refer to a text by its index. write()
 * opens the SST record, writeString() adds one text at a time and moves on to a CONTINUE record
 * when room runs out, and writeIndex() then writes the bucket positions gathered on the way.
 */
#include "platform/workbook/SharedStringTable.h"

#include "platform/workbook/Biff8Records.h"
#include "platform/workbook/Biff8Stream.h"
#include "platform/workbook/StringPool.h"

#include <QtEndian>

#include <algorithm>

namespace wb {

namespace {
constexpr quint32 kMaxBuckets = 128;
constexpr quint32 kMinBucketSize = 8;

bool fitsEightBits(QStringView text)
{
    const char16_t* units = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        any |= units[i];
    // The OR of all units is below 0x100 exactly when each unit is: 0x41 and 0xE9 give 0xE9, one
    // byte a character, while a single 0x20AC makes the text wide.
    return any < 0x100;
}
}  // namespace

void SharedStringTable::write(const StringPool& strings, quint32 references)
{
    const quint32 count = strings.size();
    // Buckets grow with the table to keep their number at 128 or less: 1000 texts give 8 a bucket,
    // 2000 give 16. The size is a 16-bit field, so beyond 128 * 65,535 texts the check in the loop
    // stops adding buckets instead.
    const quint32 perBucket =
        std::min<quint32>(0xFFFF, std::max(kMinBucketSize, (count + kMaxBuckets - 1) / kMaxBuckets));
    m_buckets.clear();
    m_stream.begin(biff8::kSst);
    m_stream.put32(references);
    m_stream.put32(count);
    for (quint32 i = 0; i < count; ++i)
        writeString(strings.text(i), i % perBucket == 0 && m_buckets.size() < kMaxBuckets);
    m_stream.end();
    writeIndex(perBucket);
}

void SharedStringTable::writeString(QStringView text, bool startsBucket)
{
    const bool wide = !fitsEightBits(text);
    const int unitSize = wide ? 2 : 1;
    const auto length = int(text.size());
    const quint8 flags = wide ? 0x01 : 0x00;
    // The header and the first characters share a record.
    if (m_stream.room() < 3 + std::min(length, 2) * unitSize)
        continueRecord();
    // Noted only after a possible continueRecord(), so that it points to where the string's header
    // really goes.
    if (startsBucket)
        m_buckets.push_back({quint32(m_stream.position()), quint16(4 + m_stream.size())});
    m_stream.put16(quint16(length));
    m_stream.put8(flags);
    const char16_t* units = text.utf16();
    int done = 0;
    for (;;) {
        // Whole units only: 7 free bytes hold 3 wide units and one byte stays unused. An empty
        // text passes through once with n = 0.
        int n = std::min(length - done, m_stream.room() / unitSize);
        if (wide && done + n < length && QChar::isLowSurrogate(units[done + n]) &&
            QChar::isHighSurrogate(units[done + n - 1]))
            --n;  // keep the pair together
        char* out = m_stream.take(n * unitSize);
        if (wide) {
            qToLittleEndian<quint16>(units + done, n, out);
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = char(units[done + i]);
        }
        done += n;
        if (done == length)
            break;
        continueRecord();
        m_stream.put8(flags);
    }
}

void SharedStringTable::continueRecord()
{
    m_stream.end();
    m_stream.begin(biff8::kContinue);
}

void SharedStringTable::writeIndex(quint32 stringsPerBucket)
{
    m_stream.begin(biff8::kExtSst);
    m_stream.put16(quint16(stringsPerBucket));
    for (const Bucket& bucket : m_buckets) {
        m_stream.put32(bucket.position);
        m_stream.put16(bucket.offset);
        m_stream.put16(0);
    }
    m_stream.end();
}

}  // namespace wb
