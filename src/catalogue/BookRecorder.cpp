/*
 * Enters copies of a book into MainData: an unknown ISBN gets a new row with all its texts, while
 * a known one only has its 复本 changed and keeps the texts it has. The recordset opened on the ISBN
 * both decides which case applies and carries the change back through Update. It is closed after
 * success and failure alike, and errors go on to the caller.
 */
#include "catalogue/BookRecorder.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDateTime>

#include <limits>

namespace catalogue {
namespace {

// A column the reply gave nothing for is written as the empty text, never left null.
QString textOrEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

void BookRecorder::record(const QString& isbn, const BookRecord& book, qint32 copies)
{
    // To the whole second, read before the ISBN's row is looked up.
    QDateTime entryTime = QDateTime::currentDateTime();
    // Leaving out the milliseconds sets them to zero: 10:15:30.742 becomes 10:15:30.000.
    entryTime.setTime(QTime(entryTime.time().hour(), entryTime.time().minute(), entryTime.time().second()));

    db::Recordset rows;
    db::openClientSide(rows, m_bookDb, QStringLiteral("select * from MainData where ISBN书号 = ?"),
                       db::adLockOptimistic, {isbn});
    try {
        if (rows.RecordCount() < 1) {
            rows.AddNew();
            rows.Fields(QStringLiteral("ISBN书号")).SetValue(textOrEmpty(isbn));
            for (const auto& [column, text] : book.columns())
                rows.Fields(column).SetValue(textOrEmpty(text));
            rows.Fields(QStringLiteral("复本")).SetValue(copies);
            rows.Fields(QStringLiteral("录入时间")).SetValue(entryTime);
            rows.Fields(QStringLiteral("备注")).SetValue(QStringLiteral(""));
        } else {
            // Added in 64 bits, so the sum cannot wrap before the range test: 2147483647 and 1
            // more give 2147483648, which is refused before the field is touched. A null 复本 counts
            // as 0.
            const qint64 total = rows.Fields(QStringLiteral("复本")).Value().toLongLong() + copies;
            if (total > std::numeric_limits<qint32>::max() || total < std::numeric_limits<qint32>::min())
                throw db::DbError(QStringLiteral("复本总数超出允许的范围"));
            rows.Fields(QStringLiteral("复本")).SetValue(static_cast<qint32>(total));
        }
        rows.Update();
    } catch (...) {
        // Also reached by the range error thrown above; the rethrow keeps the original error type
        // for the caller.
        rows.Close();
        throw;
    }
    rows.Close();
}

}  // namespace catalogue
