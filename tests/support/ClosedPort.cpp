/*
 * Has the system pick a free port, then stops listening on it.
 */
#include "support/ClosedPort.h"

#include <QTcpServer>

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
