#pragma once

#include "support/SocketService.h"

#include <QByteArray>

#include <atomic>
#include <map>
#include <memory>

// A stand-in of SQL Server on 127.0.0.1 that lets FreeTDS log in and then never answers a
// statement on bookUsers: it completes the TDS handshake (pre-login without encryption, then a
// login it accepts whatever the user and password), answers what the driver and Qt send by
// themselves on connecting with an empty "done", and leaves every statement that names bookUsers
// without an answer for good. It runs on a thread of its own, so that it answers while the test's
// own thread waits for the program.
class SilentTdsServer {
public:
    SilentTdsServer();
    ~SilentTdsServer();
    SilentTdsServer(const SilentTdsServer&) = delete;
    SilentTdsServer& operator=(const SilentTdsServer&) = delete;

    // 0 when it could not listen.
    quint16 port() const { return m_port; }
    // How many statements on bookUsers came and were left unanswered.
    int statementsHeld() const { return m_statementsHeld; }

private:
    void take(SocketService& service, int connection);

    quint16 m_port = 0;
    std::atomic<int> m_statementsHeld{0};
    // On the service's thread: each connection's bytes not yet taken as a packet, and its
    // message so far.
    std::map<int, QByteArray> m_received;
    std::map<int, QByteArray> m_messages;
    std::unique_ptr<SocketService> m_service;  // last: it serves the rest
};
