/*
 * Runs a poll loop on one thread and hands ready sockets to two handlers. The constructor opens a
 * pipe and starts the thread; the destructor writes to the pipe to end the loop. The watched set
 * has no lock: the handlers change it on the thread, and the destructor reads it only after the
 * join.
 */
#include "support/SocketService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

int SocketService::listenOn(const char* address, quint16& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    // sin_port stays 0, so the system picks a free port, which getsockname() then reports; port is
    // set only on success.
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &at.sin_addr);
    socklen_t size = sizeof at;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    port = ntohs(at.sin_port);
    return listener;
}

SocketService::SocketService(int listener, Handler accepted, Handler readable)
    : m_listener(listener), m_accepted(std::move(accepted)), m_readable(std::move(readable))
{
    if (::pipe2(m_wake, O_CLOEXEC) == 0)
        m_thread = std::thread([this] { serve(); });
}

SocketService::~SocketService()
{
    if (m_thread.joinable()) {
        (void)::write(m_wake[1], "x", 1);
        m_thread.join();
    }
    // Closing waits for the join, since the thread may still be using these sockets.
    for (int fd : m_watched)
        ::close(fd);
    for (int fd : {m_wake[0], m_wake[1], m_listener}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SocketService::forget(int socket)
{
    // Only a socket still in the set is closed, so a second call does nothing.
    if (m_watched.erase(socket))
        ::close(socket);
}

void SocketService::serve()
{
    for (;;) {
        // Built anew each round to take in what the handlers changed; the pipe and the listener
        // hold places 0 and 1, so watched sockets start at 2.
        std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (int fd : m_watched)
            watched.push_back({fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents)
            return;
        if (watched[1].revents & POLLIN) {
            const int taken = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken >= 0)
                m_accepted(*this, taken);
        }
        for (std::size_t i = 2; i < watched.size(); ++i) {
            // One forgotten in this round with its peer is no longer heard.
            if (watched[i].revents && m_watched.count(watched[i].fd))
                m_readable(*this, watched[i].fd);
        }
    }
}
