/*
 * Stores each distinct text once and gives it a number. intern() looks the text up in an
 * open-addressing hash table, m_slots, and only on a miss has store() append the characters to a
 * large block. Indexes count up from 0 in order of first use and stay valid, because rehash()
 * moves slots, not texts.
 */
#include "platform/workbook/StringPool.h"

#include "platform/workbook/CellText.h"

#include <QHash>
#include <QString>

#include <cstring>

namespace wb {

namespace {
quint32 hashOf(QStringView text)
{
    return static_cast<quint32>(qHash(text, 0));
}
}  // namespace

StringPool::StringPool()
{
    // The slot count must be a power of two, since hash & mask picks the slot; doubling keeps it
    // so.
    rehash(1024);
}

quint32 StringPool::intern(QStringView text)
{
    if (text.size() > kMaxCellText)
        return kNone;
    // The replaced text has the same length and no lone surrogate, so this recurses only once.
    if (hasLoneSurrogate(text))
        return intern(withLoneSurrogatesReplaced(text));
    const quint32 hash = hashOf(text);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    // A slot holds the hash in its upper half and index + 1 in its lower, so 0 means empty even
    // for index 0. The stored hash spares most text comparisons.
    while (const quint64 taken = m_slots[slot]) {
        const auto index = quint32(taken) - 1;
        if (quint32(taken >> 32) == hash && this->text(index) == text)
            return index;
        slot = (slot + 1) & mask;
    }
    const quint32 index = store(text);
    if (index == kNone)
        return kNone;
    m_slots[slot] = quint64(hash) << 32 | (index + 1);
    // At most half the slots are taken, so every probe meets an empty one: the 513th text turns
    // 1024 slots into 2048.
    if (m_starts.size() * 2 > m_slots.size())
        rehash(m_slots.size() * 2);
    return index;
}

quint32 StringPool::store(QStringView text)
{
    const auto length = static_cast<quint32>(text.size());
    if (length == 0) {  // needs no room; text() gives it without looking at a block
        m_starts.push_back(0);
        m_lengths.push_back(0);
        return static_cast<quint32>(m_starts.size() - 1);
    }
    // A text is not split across blocks; what is left of the old block stays unused.
    if (kBlockUnits - m_blockUsed < length) {
        if (m_blocks.size() >= kMaxBlocks)
            return kNone;
        m_blocks.emplace_back(new char16_t[kBlockUnits]);
        m_blockUsed = 0;
    }
    const quint32 start = static_cast<quint32>(m_blocks.size() - 1) * kBlockUnits + m_blockUsed;
    std::memcpy(m_blocks.back().get() + m_blockUsed, text.utf16(), length * sizeof(char16_t));
    m_blockUsed += length;
    m_starts.push_back(start);
    m_lengths.push_back(static_cast<quint16>(length));
    return static_cast<quint32>(m_starts.size() - 1);
}

void StringPool::rehash(std::size_t slotCount)
{
    std::vector<quint64> old(slotCount, 0);
    old.swap(m_slots);
    const std::size_t mask = slotCount - 1;
    for (const quint64 taken : old) {
        if (!taken)
            continue;
        // The texts are known to differ, so the stored hash is enough to place them again.
        std::size_t slot = (taken >> 32) & mask;
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = taken;
    }
}

}  // namespace wb
