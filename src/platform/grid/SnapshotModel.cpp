/*
 * Serves one shared, unchanging snapshot to a view as a flat table, exchanging it only as a whole.
 */
#include "platform/grid/SnapshotModel.h"

namespace grid {

void SnapshotModel::setSnapshot(std::shared_ptr<const db::Snapshot> snapshot)
{
    // The swap sits between the two reset calls so that views drop indexes and sizes belonging to
    // the old snapshot.
    beginResetModel();
    m_snapshot = std::move(snapshot);
    endResetModel();
}

int SnapshotModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() || !m_snapshot ? 0 : m_snapshot->rowCount();
}

int SnapshotModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_snapshot ? 0 : m_snapshot->columnCount();
}

QVariant SnapshotModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_snapshot)
        return {};
    return m_snapshot->text(index.row(), index.column());
}

QVariant SnapshotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_snapshot)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_snapshot->columnCount() ? m_snapshot->columns().at(section) : QString();
    // Row headers stay blank; the base class would number them.
    return QString();
}

Qt::ItemFlags SnapshotModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace grid
