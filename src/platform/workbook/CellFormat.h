#pragma once

#include "platform/workbook/Workbook.h"

#include <QtGlobal>

namespace wb {

// A format as the workbook keeps it until it is saved; the writers turn it into their own.
class CellFormat final : public Format {
public:
    CellFormat(const Workbook* owner, quint16 index) : m_owner(owner), m_index(index) {}

    void setBorder(BorderStyle style) override { m_border = style; }
    BorderStyle border() const { return m_border; }
    const Workbook* owner() const { return m_owner; }
    // 1 for the first format of a workbook; 0 stands for "no format" in cells.
    quint16 index() const { return m_index; }

private:
    const Workbook* m_owner;
    quint16 m_index;
    BorderStyle m_border = BorderStyle::None;
};

}  // namespace wb
