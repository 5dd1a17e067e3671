#pragma once

#include <QStringView>

#include <memory>
#include <vector>

namespace wb {

// Every distinct cell text of a workbook once, in the order first seen, as UTF-16 in large
// blocks (growing never moves what is stored, and a text costs no allocation of its own).
// Texts are kept well-formed: a lone surrogate becomes U+FFFD, as in any UTF-8 output.
class StringPool {
public:
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    StringPool();

    // The index of the text, added when new; kNone when it is too long or the pool is full.
    quint32 intern(QStringView text);
    QStringView text(quint32 index) const
    {
        if (m_lengths[index] == 0)
            return {};
        const quint32 start = m_starts[index];
        return QStringView(m_blocks[start / kBlockUnits].get() + start % kBlockUnits, m_lengths[index]);
    }
    quint32 size() const { return static_cast<quint32>(m_starts.size()); }

private:
    static constexpr quint32 kBlockUnits = 1u << 20;
    static constexpr quint32 kMaxBlocks = 0xFFFFFFFFu / kBlockUnits;

    quint32 store(QStringView text);
    void rehash(std::size_t slotCount);

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    quint32 m_blockUsed = kBlockUnits;  // units taken in the last block
    std::vector<quint32> m_starts;      // block * kBlockUnits + offset
    std::vector<quint16> m_lengths;
    std::vector<quint64> m_slots;  // open addressing: hash << 32 | (index + 1), 0 for a free slot
};

}  // namespace wb
