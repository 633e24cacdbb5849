#pragma once

#include "LogSession.h"

#include <QList>

// The sessions written to by the system. They exist for the whole run.
LogSession &siMain();
LogSession &siAppServerUtils();
LogSession &siDevExpress();
LogSession &siSqlCore();

// Every session of the system in creation order.
QList<LogSession *> vaqLogSessions();

// Looks a session up by name (only those registered for look-up); nullptr when unknown.
LogSession *vaqLogSession(const QString &name);

// Sets up the client once: application name, the connections
// "pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol()", enabled.
// Call it after the application object exists; the protocols are closed when
// the application object goes.
void vaqInitLogging();

// Writes the start message of the "SqlCore" session, once; called at start-up
// after the application-server client is set up.
void vaqInitSqlCoreLogging();

// Closes the client's protocols (the pipe's thread ends). Logging after it goes nowhere.
void vaqShutdownLogging();
