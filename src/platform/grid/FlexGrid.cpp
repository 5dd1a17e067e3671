/*
 * Presents a recordset's snapshot through a table view and translates between grid numbers, which
 * count the headers, and model numbers, which do not. A selection has two ends: m_row holds the
 * one where it began, and the view's current index holds the one that moves. Code sets them with
 * setRow() and then setRowSel(); mouse and keyboard input goes through the base class first, after
 * which m_row is brought into line.
 */
#include "platform/grid/FlexGrid.h"

#include "platform/db/Recordset.h"
#include "platform/grid/SnapshotModel.h"
#include "shared/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace grid {

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new SnapshotModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Uniform rows keep 100,000 books as fast as 10.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setDefaultSectionSize(110);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
}

void FlexGrid::setDataSource(db::Recordset* recordset)
{
    m_dataSource = recordset;
    if (!recordset)
        return;  // the texts on show stay
    // The model reset drops the selection and the current index, so the first row is chosen only
    // after the swap. Without rows m_row becomes 0.
    m_model->setSnapshot(recordset->snapshot());
    // A freshly bound grid stands on its first book.
    m_row = Rows() > 1 ? 1 : 0;
    if (m_row > 0)
        selectGridRows(1, 1);
}

int FlexGrid::Rows() const
{
    // The header row counts, so an empty grid has one row.
    return m_model->rowCount() + 1;
}

int FlexGrid::Cols() const
{
    return m_model->columnCount() + 1;
}

int FlexGrid::currentGridRow() const
{
    const QModelIndex current = currentIndex();
    // Without a current index, as after a model reset, the moving end falls back to where the
    // selection began.
    return current.isValid() ? current.row() + 1 : m_row;
}

int FlexGrid::Row() const
{
    return m_row;
}

int FlexGrid::RowSel() const
{
    return currentGridRow();
}

void FlexGrid::setRow(int row)
{
    m_row = row;
    selectGridRows(row, row);
}

void FlexGrid::setRowSel(int row)
{
    // m_row stays put, so repeated calls stretch or shrink the selection from the same start.
    selectGridRows(m_row, row);
}

void FlexGrid::selectGridRows(int from, int to)
{
    // Header row 0 cannot be selected, and a grid without data columns has nothing to select; such
    // calls leave the selection as it was.
    if (from < 1 || to < 1 || from >= Rows() || to >= Rows() || Cols() < 2)
        return;
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex first = m_model->index(std::min(from, to) - 1, 0);
    const QModelIndex last = m_model->index(std::max(from, to) - 1, m_model->columnCount() - 1);
    selection->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without collapsing the range just selected. After setRow(5)
    // and setRowSel(3), model rows 2 to 4 are selected and the current one is 2, so RowSel() gives
    // 3.
    selection->setCurrentIndex(m_model->index(to - 1, 0), QItemSelectionModel::NoUpdate);
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const db::Snapshot* snapshot = m_model->snapshot();
    if (!snapshot || row < 0 || col < 0 || row >= Rows() || col >= Cols())
        return QString();
    if (col == 0)
        return QString();
    if (row == 0)
        return snapshot->columns().at(col - 1);
    return snapshot->text(row - 1, col - 1);
}

int FlexGrid::ColWidth(int col) const
{
    // Grid column 0 is the vertical header, so grid column 1 is section 0.
    const int pixels = col == 0 ? verticalHeader()->width() : horizontalHeader()->sectionSize(col - 1);
    return static_cast<int>(pixelsToTwips(pixels));
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col == 0)
        verticalHeader()->setFixedWidth(twipsToPixels(twips));
    else
        horizontalHeader()->resizeSection(col - 1, twipsToPixels(twips));
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    Q_EMIT gotFocus();
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // The base class has already moved the current index. With Shift held the selection is being
    // extended, so its start must stay.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_row = currentGridRow();
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    QTableView::keyPressEvent(event);
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_row = currentGridRow();
}

}  // namespace grid
