#pragma once

#include <QtGlobal>

#include <functional>
#include <set>
#include <thread>

// A listening TCP socket served by poll on a thread of its own, for stand-in servers that must
// answer while the test's own thread waits for the program. Each connection taken, and each
// watched socket with something to read (or closed), goes to the owner's handlers, on that
// thread; they watch() the sockets they want to hear from and forget() (close) those they are
// done with. Everything is closed when the service goes.
class SocketService {
public:
    using Handler = std::function<void(SocketService& service, int socket)>;

    // A socket listening on address:0 in the calling thread's network; -1 when there is none.
    static int listenOn(const char* address, quint16& port);

    // Takes the listener over, and serves it from now on.
    SocketService(int listener, Handler accepted, Handler readable);
    ~SocketService();
    SocketService(const SocketService&) = delete;
    SocketService& operator=(const SocketService&) = delete;

    // On the service's thread only, that is from the handlers.
    void watch(int socket) { m_watched.insert(socket); }
    void forget(int socket);

private:
    void serve();

    int m_listener;
    Handler m_accepted;
    Handler m_readable;
    int m_wake[2] = {-1, -1};
    std::set<int> m_watched;
    std::thread m_thread;
};
