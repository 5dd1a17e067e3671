#pragma once

#include <QTableView>

namespace db {
class Recordset;
}

namespace grid {

class SnapshotModel;

// The catalogue grid bound to a recordset, addressed as a flex grid is: grid row 0 is the header
// row (the column names), grid column 0 the blank row-header column, so grid cell (r, c) shows
// snapshot cell (r - 1, c - 1). Whole rows are selected, from Row (where the selection began) to
// RowSel (its other end, above or below). Read-only. Binding swaps in the recordset's snapshot;
// unbinding keeps the last one on show.
class FlexGrid : public QTableView {
    Q_OBJECT

public:
    explicit FlexGrid(QWidget* parent = nullptr);

    void setDataSource(db::Recordset* recordset);
    db::Recordset* dataSource() const { return m_dataSource; }

    int Rows() const;
    int Cols() const;
    int Row() const;
    int RowSel() const;
    void setRow(int row);        // makes a one-row selection there
    void setRowSel(int row);     // extends the selection from Row to here
    QString TextMatrix(int row, int col) const;
    int ColWidth(int col) const;  // twips
    void setColWidth(int col, int twips);

Q_SIGNALS:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectGridRows(int from, int to);
    int currentGridRow() const;

    SnapshotModel* m_model;
    db::Recordset* m_dataSource = nullptr;
    int m_row = 0;  // grid row where the selection began
};

}  // namespace grid
