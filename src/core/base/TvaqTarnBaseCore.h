#pragma once

class TvaqTarnAsyncCore;
class TvaqTarnLogCore;

// Common base of the core services that bracket asynchronous work with the busy notifier
// and report on the status channel (the application-server core and the layout facade).
// Both references belong to the application object and outlive the service.
class TvaqTarnBaseCore
{
public:
    TvaqTarnBaseCore(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore);
    virtual ~TvaqTarnBaseCore();
    TvaqTarnBaseCore(const TvaqTarnBaseCore &) = delete;
    TvaqTarnBaseCore &operator=(const TvaqTarnBaseCore &) = delete;

    TvaqTarnAsyncCore *AsyncCore() const { return FAsynccore; }
    TvaqTarnLogCore *LogCore() const { return FLogCore; }

protected:
    TvaqTarnAsyncCore *FAsynccore;
    TvaqTarnLogCore *FLogCore;
};
