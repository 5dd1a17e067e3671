/*
 * Wraps a byte stream of unknown length in the sector structure of a compound file. The
 * constructor leaves a zeroed header, the caller writes the stream through the same OutputBuffer,
 * and finish() works out the layout from the output's position: stream, directory, FAT, DIFAT, in
 * that order. The header is patched in last, because it names sectors that are known only then.
 * finish() is to be called once, with nothing written after it.
 */
#include "platform/workbook/CompoundFileWriter.h"

#include "platform/workbook/OutputBuffer.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace wb {

namespace {
constexpr quint32 kFreeSector = 0xFFFFFFFFu;
constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFatSector = 0xFFFFFFFDu;
constexpr quint32 kDifatSector = 0xFFFFFFFCu;
constexpr quint32 kNoStream = 0xFFFFFFFFu;

constexpr quint32 kIdsPerSector = CompoundFileWriter::kSectorSize / 4;
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kMiniStreamCutoff = 4096;
// Streams of version 3 files are addressed by 32-bit sizes that some readers take as signed.
constexpr qint64 kMaxStreamSize = 0x7FFFFFFF - 4 * 1024 * 1024;

constexpr quint32 ceilDiv(quint32 a, quint32 b)
{
    return (a + b - 1) / b;
}
}  // namespace

CompoundFileWriter::CompoundFileWriter(OutputBuffer& out) : m_out(out)
{
    m_out.zeros(kSectorSize);
}

bool CompoundFileWriter::finish(const QString& streamName)
{
    // The length is taken from the output, so whatever the caller wrote since the constructor
    // belongs to the stream.
    qint64 size = m_out.position() - streamStart();
    if (size > kMaxStreamSize)
        return false;
    // A stream under the cutoff would belong in the mini stream: make it long enough not to.
    if (size < kMiniStreamCutoff) {
        m_out.zeros(std::size_t(kMiniStreamCutoff - size));
        size = kMiniStreamCutoff;
    }
    const auto streamSize = quint32(size);
    const quint32 streamSectors = ceilDiv(streamSize, kSectorSize);
    // Fills up the last sector: 5000 bytes take 10 sectors, so 120 zeros follow, while the
    // directory still records 5000.
    m_out.zeros(std::size_t(streamSectors) * kSectorSize - streamSize);

    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    const quint32 directorySector = streamSectors;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // The FAT also has entries for its own sectors and the DIFAT's, so the counts depend on
    // themselves and are raised from 0 until they agree. For 10 stream sectors the first pass
    // finds 1 FAT sector for 11 sectors, and the second confirms it for 12. The DIFAT starts once
    // 109 FAT sectors (13,952 sectors, about 7 MB) are not enough.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = ceilDiv(total, kIdsPerSector);
        const quint32 difat = fat > kHeaderDifatEntries ? ceilDiv(fat - kHeaderDifatEntries, kIdsPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + fatSectors;

    writeDirectory(streamName, streamSize);

    // One entry for each sector, in sector order: the next sector of its chain or a mark. With 10
    // stream sectors, entries 0 to 8 hold 1 to 9, entries 9 and 10 end the stream and the
    // directory, 11 marks the FAT itself, and the rest of the FAT sector is free.
    for (quint32 sector = 0; sector < fatSectors * kIdsPerSector; ++sector) {
        quint32 next = kFreeSector;
        if (sector + 1 < streamSectors)
            next = sector + 1;
        else if (sector < streamSectors || sector == directorySector)
            next = kEndOfChain;
        else if (sector < firstDifatSector)
            next = kFatSector;
        else if (sector < firstDifatSector + difatSectors)
            next = kDifatSector;
        m_out.put32(next);
    }

    auto fatSectorAt = [&](quint32 i) { return i < fatSectors ? firstFatSector + i : kFreeSector; };
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < kIdsPerSector - 1; ++i)
            m_out.put32(fatSectorAt(kHeaderDifatEntries + d * (kIdsPerSector - 1) + i));
        // The last of the 128 ids links to the next DIFAT sector, which leaves 127 for FAT
        // sectors.
        m_out.put32(d + 1 < difatSectors ? firstDifatSector + d + 1 : kEndOfChain);
    }

    char header[kSectorSize] = {};
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, header + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, header + at); };
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header, kSignature, sizeof kSignature);
    put16(24, 0x003E);  // minor version
    put16(26, 0x0003);  // major version 3: 512-byte sectors
    put16(28, 0xFFFE);  // little-endian
    put16(30, 9);       // sector size 2^9
    put16(32, 6);       // mini sector size 2^6
    put32(44, fatSectors);
    put32(48, directorySector);
    put32(56, kMiniStreamCutoff);
    put32(60, kEndOfChain);  // no mini FAT
    put32(68, difatSectors ? firstDifatSector : kEndOfChain);
    put32(72, difatSectors);
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        put32(76 + 4 * int(i), fatSectorAt(i));
    m_out.patch(0, header, sizeof header);
    // Failed writes do not show here; they surface in the output's own finish().
    return true;
}

void CompoundFileWriter::writeDirectory(const QString& streamName, quint32 streamSize)
{
    // The order of these calls sets the entry ids: the root is 0, and its child id 1 is the
    // stream's entry written next. The root has no start sector because there is no mini stream.
    writeEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    writeEntry(streamName, 2, kNoStream, 0, streamSize);
    for (int unused = 2; unused < kSectorSize / 128; ++unused)
        writeEntry(QString(), 0, kNoStream, 0, 0);
}

void CompoundFileWriter::writeEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    char entry[128] = {};
    // The name field has 64 bytes, room for 31 units and the terminating zero; a longer name is
    // cut.
    const int units = std::min<int>(int(name.size()), 31);
    for (int i = 0; i < units; ++i)
        qToLittleEndian(quint16(name.at(i).unicode()), entry + 2 * i);
    if (type != 0)
        qToLittleEndian(quint16(2 * (units + 1)), entry + 64);  // bytes, with the terminating zero
    entry[66] = char(type);
    entry[67] = type != 0 ? 1 : 0;  // black: a tree of one node is a valid red-black tree
    qToLittleEndian(kNoStream, entry + 68);  // left sibling
    qToLittleEndian(kNoStream, entry + 72);  // right sibling
    qToLittleEndian(child, entry + 76);
    qToLittleEndian(start, entry + 116);
    qToLittleEndian(size, entry + 120);  // the high 32 bits stay zero
    m_out.write(entry, sizeof entry);
}

}  // namespace wb
