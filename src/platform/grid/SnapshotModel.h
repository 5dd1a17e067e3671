#pragma once

#include "platform/db/Snapshot.h"

#include <QAbstractTableModel>

#include <memory>

namespace grid {

// A read-only table over one recordset snapshot. Header row: the column names; row headers: blank.
class SnapshotModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSnapshot(std::shared_ptr<const db::Snapshot> snapshot);
    const db::Snapshot* snapshot() const { return m_snapshot.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::shared_ptr<const db::Snapshot> m_snapshot;
};

}  // namespace grid
