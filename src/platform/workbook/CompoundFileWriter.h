#pragma once

#include <QString>

namespace wb {

class OutputBuffer;

// An OLE2 compound file (version 3, 512-byte sectors) holding one stream. The stream is written
// straight to the output after the header's place; finish() adds the directory and the
// allocation tables (with DIFAT sectors once the FAT outgrows the header) and then the header.
class CompoundFileWriter {
public:
    static constexpr int kSectorSize = 512;

    // Reserves the header; the stream's bytes follow it.
    explicit CompoundFileWriter(OutputBuffer& out);

    // File offset of the stream's first byte.
    qint64 streamStart() const { return kSectorSize; }
    // Ends the stream at the output's position and completes the file; false for a stream
    // beyond what the format holds.
    bool finish(const QString& streamName);

private:
    void writeDirectory(const QString& streamName, quint32 streamSize);
    void writeEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size);

    OutputBuffer& m_out;
};

}  // namespace wb
