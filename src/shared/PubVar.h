#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QString>

// The program-wide objects: all closed at start.
namespace PubVar {

inline db::Connection BookDb;    // the local book database, from the main window's load to its unload
inline db::Recordset BookList;   // every book, newest entry first; the grid's data source
inline QString CurrentInterface; // "接口一", "接口二" or empty
inline db::Connection AccountDb; // the account database, from the first login attempt
inline db::Recordset CurrentUser;// the logged-in user's row

// Closes a connection or recordset when it is open and passes over it otherwise.
template <typename DatabaseObject>
void closeIfOpen(DatabaseObject& object)
{
    if (object.State() == db::adStateOpen)
        object.Close();
}

// CurrentUser, then AccountDb, each only when open.
inline void closeAccountObjects()
{
    closeIfOpen(CurrentUser);
    closeIfOpen(AccountDb);
}

}  // namespace PubVar
