#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QSqlDatabase;

namespace db {

// One Qt SQL connection whose driver calls all run on a thread of its own, so that the caller's
// wait for each of them is bounded: a driver stuck on a server or a network that never answers
// holds only that thread. The connection is made, used and closed there, as Qt SQL requires.
//
// A call still running at its bound is left to finish by itself and the link is given up: later
// calls fail at once, and the thread, once the driver lets go, closes the connection and ends. It
// touches nothing of its caller's. Once the application has begun to end, a thread that comes back
// from the driver waits for the process to end instead of touching what the exit tears down.
class OdbcLink {
public:
    using Call = std::function<void(QSqlDatabase&)>;

    // Adds a QODBC connection of this name on the link's thread; it is not opened yet.
    explicit OdbcLink(const QString& connectionName);
    // Closes and removes the connection, waiting at most `closeBound` for it; a link given up is
    // left to its thread.
    ~OdbcLink();
    OdbcLink(const OdbcLink&) = delete;
    OdbcLink& operator=(const OdbcLink&) = delete;

    // Runs `call` on the link's thread and waits for it at most `bound`; what it throws is thrown
    // here. When the bound passes first, the link is given up and NoAnswer is thrown; on a link
    // given up before, NoAnswer comes at once.
    void run(const Call& call, std::chrono::milliseconds bound);

    static constexpr std::chrono::milliseconds closeBound{10000};

private:
    struct Shared;
    // The link's thread, from adding the connection to removing it.
    static void serve(const std::shared_ptr<Shared>& shared, const QString& name);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace db
