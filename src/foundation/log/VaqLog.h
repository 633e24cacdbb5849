#pragma once

#include "LogSession.h"

// The sessions written to by the system. They exist for the whole run.
LogSession &siMain();
LogSession &siAppServerUtils();
LogSession &siDevExpress();
LogSession &siSqlCore();

// Looks a session up by name (only those registered for look-up); nullptr when unknown.
LogSession *vaqLogSession(const QString &name);

// Creates the client's connections and sessions once; called at start-up and
// by anything that logs before it.
void vaqInitLogging();
