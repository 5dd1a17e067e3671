/*
 * Decides which of two snapshot rows SQLite would list first, without asking SQLite. comesBefore()
 * goes through the ORDER BY terms until one differs; compareStored() ranks the storage classes and
 * compares values only within one class. An empty result means "cannot tell" and is passed up
 * unchanged, so callers must treat it as neither before nor after.
 */
#include "platform/db/StoredOrder.h"

#include <cmath>
#include <cstring>

namespace db {
namespace {

// SQLite's storage classes in the order ORDER BY puts them.
int classRank(Snapshot::Kind kind)
{
    switch (kind) {
    case Snapshot::Kind::Null:
        return 0;
    case Snapshot::Kind::Integer:
    // Whole and real numbers share a rank, so 2 and 2.5 are ordered by value, not by kind.
    case Snapshot::Kind::Real:
        return 1;
    case Snapshot::Kind::Text:
    case Snapshot::Kind::DateTime:
        return 2;
    case Snapshot::Kind::Blob:
        return 3;
    }
    return 3;
}

// Comparing instead of subtracting keeps far-apart 64-bit values from overflowing.
template <typename Number>
int order(Number left, Number right)
{
    return left < right ? -1 : left > right ? 1 : 0;
}

int compareBytes(QByteArrayView left, QByteArrayView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    // An empty view may have a null pointer, which memcmp must not get. When the common part is
    // equal the shorter one comes first: "ab" against "abc" compares two equal bytes, then 2 < 3
    // gives -1.
    const int bytes = common == 0 ? 0 : std::memcmp(left.data(), right.data(), std::size_t(common));
    return bytes != 0 ? order(bytes, 0) : order(left.size(), right.size());
}

// Whole numbers up to this size are exact as doubles.
constexpr qint64 kExactInDouble = qint64(1) << 53;

std::optional<int> compareNumbers(Snapshot::Kind leftKind, QByteArrayView left, Snapshot::Kind rightKind,
                                  QByteArrayView right)
{
    if (leftKind == Snapshot::Kind::Integer && rightKind == Snapshot::Kind::Integer) {
        // Numbers arrive as decimal text and are parsed before comparing; byte order would put
        // "10" before "9".
        return order(left.toLongLong(), right.toLongLong());
    }
    if (leftKind == Snapshot::Kind::Real && rightKind == Snapshot::Kind::Real)
        return order(left.toDouble(), right.toDouble());
    // A whole number against a real: older SQLite compares both as doubles, newer exactly; the
    // two agree while the whole number is exact as a double.
    const bool leftWhole = leftKind == Snapshot::Kind::Integer;
    const qint64 whole = (leftWhole ? left : right).toLongLong();
    // Beyond the limit rounding can hide a difference: 9007199254740993 becomes 9007199254740992
    // as a double and would tie with that real.
    if (whole > kExactInDouble || whole < -kExactInDouble)
        return std::nullopt;
    const double real = (leftWhole ? right : left).toDouble();
    const int wholeFirst = order(double(whole), real);
    // The comparison was made with the whole number first, so its sign is turned when that number
    // stood on the right: 2.5 against 3 gives 1, then -1.
    return leftWhole ? wholeFirst : -wholeFirst;
}

}  // namespace

std::optional<int> compareStored(Snapshot::Kind leftKind, QByteArrayView left, Snapshot::Kind rightKind,
                                 QByteArrayView right)
{
    const int leftRank = classRank(leftKind), rightRank = classRank(rightKind);
    if (leftRank != rightRank)
        return leftRank < rightRank ? -1 : 1;
    switch (leftRank) {
    case 0:
        return 0;
    case 1:
        return compareNumbers(leftKind, left, rightKind, right);
    default:
        return compareBytes(left, right);
    }
}

std::optional<bool> comesBefore(const Snapshot& left, int a, const Snapshot& right, int b,
                                const std::vector<OrderTerm>& terms)
{
    for (const OrderTerm& term : terms) {
        const std::optional<int> cells = compareStored(left.kind(a, term.column), left.bytes(a, term.column),
                                                       right.kind(b, term.column), right.bytes(b, term.column));
        // An undecided term ends the search, since a later term counts only after a proven tie.
        if (!cells)
            return std::nullopt;
        // A descending term swaps the answer, which also puts NULL last.
        if (*cells != 0)
            return term.descending ? *cells > 0 : *cells < 0;
    }
    // With no terms the keys ascend. After a descending last term key 7 comes before key 5; equal
    // keys give false both ways.
    const bool descending = !terms.empty() && terms.back().descending;
    const qint64 keyA = left.rowKey(a), keyB = right.rowKey(b);
    return descending ? keyA > keyB : keyA < keyB;
}

}  // namespace db
