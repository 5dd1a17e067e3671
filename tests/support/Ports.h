#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A loopback port that nothing listens on (it was free a moment ago).
inline quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
