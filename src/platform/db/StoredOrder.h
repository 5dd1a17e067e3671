#pragma once

#include "platform/db/Snapshot.h"

#include <optional>
#include <vector>

namespace db {

// One term of an ORDER BY on a plain column: the snapshot column and its direction.
struct OrderTerm {
    int column = 0;
    bool descending = false;
};

// Orders two stored cells as SQLite's ORDER BY orders the values of a column under the BINARY
// collation: NULL first, then numbers by value, then texts byte by byte, then blobs byte by byte.
// Negative, 0 or positive; nothing where the SQLite versions this may run on order differently
// (a whole number beyond 2^53 against a real).
std::optional<int> compareStored(Snapshot::Kind leftKind, QByteArrayView left, Snapshot::Kind rightKind,
                                 QByteArrayView right);

// Whether row `a` of `left` comes before row `b` of `right` in the order of `terms`, ties broken
// by the rows' keys in the direction of the last term; nothing where compareStored cannot tell.
std::optional<bool> comesBefore(const Snapshot& left, int a, const Snapshot& right, int b,
                                const std::vector<OrderTerm>& terms);

}  // namespace db
