#pragma once

#include "support/SocketService.h"

#include <QProcess>
#include <QString>

#include <map>
#include <memory>

// A network of the test's own between the test and a server on loopback: two network namespaces
// of their own (no name, gone with the object) joined by a veth pair. On the far side a relay
// takes connections on farAddress():farPort() and forwards each to 127.0.0.1:serverPort of the
// machine. The test reaches it from the near side: the thread inside a NearSide scope, with every
// thread it starts meanwhile, lives in the near namespace. drop() makes the link lose every packet
// in both directions without a word, as a broken network does; restore() mends it.
// Needs root; whyNot() says what failed when it could not be made.
class DroppingNetwork {
public:
    explicit DroppingNetwork(quint16 serverPort);
    ~DroppingNetwork();
    DroppingNetwork(const DroppingNetwork&) = delete;
    DroppingNetwork& operator=(const DroppingNetwork&) = delete;

    QString whyNot() const { return m_whyNot; }
    static QString farAddress() { return QStringLiteral("10.213.0.2"); }
    quint16 farPort() const { return m_farPort; }

    void drop();
    void restore();

    class NearSide {
    public:
        explicit NearSide(const DroppingNetwork& network);
        ~NearSide();
        NearSide(const NearSide&) = delete;
        NearSide& operator=(const NearSide&) = delete;

    private:
        int m_home;
    };

private:
    bool make(quint16 serverPort);
    // A command in the namespace that `holder` keeps; false (with m_whyNot) when it fails.
    bool inNamespace(const QProcess& holder, const QStringList& command);
    // Joins a connection taken on the far side to a new one to the server, made at home.
    void join(SocketService& service, int taken, quint16 serverPort);
    void pass(SocketService& service, int from);

    // Each keeps a namespace of its own until the namespace is open here.
    QProcess m_nearHolder;
    QProcess m_farHolder;
    int m_nearNamespace = -1;
    int m_farNamespace = -1;
    int m_homeNamespace = -1;
    quint16 m_farPort = 0;
    QString m_whyNot;
    std::map<int, int> m_peers;  // on the relay's thread: each end of a joined pair to the other
    std::unique_ptr<SocketService> m_relay;
};
