// The account database over ODBC: not built yet.
#include "platform/db/Backend.h"
#include "platform/db/DbError.h"

namespace db {

std::unique_ptr<Backend> openOdbc(const QString&)
{
    throw DbError(QStringLiteral("账号数据库连接尚不可用"));
}

}  // namespace db
