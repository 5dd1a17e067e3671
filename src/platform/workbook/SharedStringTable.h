#pragma once

#include <QStringView>

#include <utility>
#include <vector>

namespace wb {

class Biff8Stream;
class StringPool;

// The SST record of a workbook's texts, continued in CONTINUE records where it outgrows one
// record, and the EXTSST index after it. A string's header never splits; its characters split
// only between whole characters (never inside a UTF-16 unit or a surrogate pair), and the
// continuation repeats the option-flags byte. Each string is 8-bit when every unit is below 256,
// UTF-16LE otherwise.
class SharedStringTable {
public:
    explicit SharedStringTable(Biff8Stream& stream) : m_stream(stream) {}

    // references: the number of cells that refer to the table.
    void write(const StringPool& strings, quint32 references);

private:
    void writeString(QStringView text, bool startsBucket);
    void continueRecord();
    void writeIndex(quint32 stringsPerBucket);

    Biff8Stream& m_stream;
    struct Bucket {
        quint32 position;  // stream offset of the bucket's first string
        quint16 offset;    // its offset in its record, header included
    };
    std::vector<Bucket> m_buckets;
};

}  // namespace wb
