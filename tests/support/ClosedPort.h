#pragma once

#include <QtGlobal>

// A port on 127.0.0.1 where nothing listens (one that was free a moment ago): a refused connection.
quint16 closedLoopbackPort();
