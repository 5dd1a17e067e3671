#include "platform/db/OdbcLink.h"

#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace db {
namespace {

// Whether the application has begun to end. From then on no link thread touches Qt SQL, whose
// connection registry and drivers the exit tears down; the mutex is held for each registry step
// (never for a driver call, which may block), so the exit never waits for a stuck driver.
std::mutex exitMutex;
bool applicationEnding = false;

void markApplicationEnding()
{
    const std::lock_guard<std::mutex> lock(exitMutex);
    applicationEnding = true;
}

// QCoreApplication's destructor runs its post routines before any static object is destroyed.
void watchForApplicationEnd()
{
    static const bool watching = [] {
        qAddPostRoutine(markApplicationEnding);
        return true;
    }();
    (void)watching;
}

bool isApplicationEnding()
{
    const std::lock_guard<std::mutex> lock(exitMutex);
    return applicationEnding;
}

// A link's thread that finds the application ending waits for the process to end, which takes
// it down with everything else.
void stopIfApplicationEnding(std::unique_lock<std::mutex>& lock)
{
    if (!applicationEnding)
        return;
    lock.unlock();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void stopIfApplicationEnding()
{
    std::unique_lock<std::mutex> lock(exitMutex);
    stopIfApplicationEnding(lock);
}

// Runs `step` on Qt SQL's connection registry while the exit cannot begin tearing it down.
template <typename Step>
void onConnectionRegistry(Step step)
{
    std::unique_lock<std::mutex> lock(exitMutex);
    stopIfApplicationEnding(lock);
    step();
}

struct PendingCall {
    OdbcLink::Call call;
    bool done = false;
    std::exception_ptr error;
};

}  // namespace

struct OdbcLink::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<PendingCall>> calls;
    bool ending = false;  // no further calls: close and end (given up, or the link's owner is gone)
    bool givenUp = false;
    bool closed = false;  // the thread has closed and removed the connection
};

void OdbcLink::serve(const std::shared_ptr<Shared>& shared, const QString& name)
{
    QSqlDatabase database;
    onConnectionRegistry([&] { database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name); });
    for (;;) {
        std::shared_ptr<PendingCall> next;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait(lock, [&] { return !shared->calls.empty() || shared->ending; });
            if (shared->ending)
                break;
            next = shared->calls.front();
            shared->calls.pop_front();
        }
        try {
            next->call(database);
        } catch (...) {
            next->error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            next->done = true;
        }
        shared->changed.notify_all();
    }

    stopIfApplicationEnding();
    database.close();
    // The last reference first, so that removing the connection finds it no longer in use.
    onConnectionRegistry([&] {
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    });
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->closed = true;
    }
    shared->changed.notify_all();
}

OdbcLink::OdbcLink(const QString& connectionName) : m_shared(std::make_shared<Shared>())
{
    watchForApplicationEnd();
    // Detached: a thread stuck in the driver is never waited for. It owns what it uses.
    try {
        std::thread(serve, m_shared, connectionName).detach();
    } catch (const std::system_error&) {
        throw DbError(QStringLiteral("无法为数据库连接启动线程"));
    }
}

OdbcLink::~OdbcLink()
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    const bool givenUp = m_shared->givenUp;
    m_shared->ending = true;
    m_shared->changed.notify_all();
    if (givenUp || isApplicationEnding())
        return;
    m_shared->changed.wait_for(lock, closeBound, [&] { return m_shared->closed; });
}

void OdbcLink::run(const Call& call, std::chrono::milliseconds bound)
{
    auto pending = std::make_shared<PendingCall>();
    pending->call = call;
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    if (m_shared->givenUp)
        throw NoAnswer(QStringLiteral("数据库没有应答, 连接已放弃"));
    m_shared->calls.push_back(pending);
    m_shared->changed.notify_all();
    // A plain wait, without window events: the caller's handler goes on only when this returns.
    if (!m_shared->changed.wait_for(lock, bound, [&] { return pending->done; })) {
        m_shared->givenUp = true;
        m_shared->ending = true;
        throw NoAnswer(QStringLiteral("数据库在 %1 秒内没有应答")
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count()));
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
}

}  // namespace db
