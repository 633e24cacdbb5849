#pragma once

#include "TvaqTarnLogCore.h"

#include <memory>

class TTarnRegSettings;
class TvaqTarnAppServerCore;
class TvaqTarnAsyncCore;
class TvaqTarnLayoutmanager;
class TvaqTarnUserInfo;

// The one object through which the program's logic reaches its core services. The
// constructor creates only the status channel; every other service comes into being on its
// first read and stays until the application object goes (models, views and the core
// services keep plain pointers to them). The screens derive TvaqTarnApplGui from it and keep
// one instance for the whole run. Main thread only.
//
//     appl.AppServerCore()->InitAsync([&](bool ok) { ... });   // creates notifier, user, core
class TvaqTarnAppl
{
public:
    TvaqTarnAppl();
    // Frees the layout facade, the registry settings, the busy notifier, the user information
    // and the application-server core, then drops its share of the status channel.
    virtual ~TvaqTarnAppl();
    TvaqTarnAppl(const TvaqTarnAppl &) = delete;
    TvaqTarnAppl &operator=(const TvaqTarnAppl &) = delete;

    TvaqTarnLogCore *LogCore() const { return FLogCore.get(); }
    // The status channel for holders that keep it beyond the application object.
    TvaqTarnLogCorePtr LogCorePtr() const { return FLogCore; }
    TvaqTarnAsyncCore *AsyncCore();
    TvaqTarnUserInfo *UserInfo();
    TTarnRegSettings *RegSettings();
    // Created from AsyncCore, LogCore and UserInfo, read in this order.
    TvaqTarnAppServerCore *AppServerCore();
    // Created from AsyncCore, LogCore and AppServerCore, read in this order.
    TvaqTarnLayoutmanager *Layoutmanager();

protected:
    // How each service is made; a subclass (tests, the screen side) may make it otherwise.
    // A failure propagates to the first reader.
    virtual std::unique_ptr<TvaqTarnAsyncCore> CreateAsyncCore();
    virtual std::unique_ptr<TvaqTarnUserInfo> CreateUserInfo();
    virtual std::unique_ptr<TTarnRegSettings> CreateRegSettings();
    virtual std::unique_ptr<TvaqTarnAppServerCore> CreateAppServerCore(TvaqTarnAsyncCore *AAsyncCore,
                                                                       TvaqTarnLogCore *ALogCore,
                                                                       TvaqTarnUserInfo *AUserInfo);
    virtual std::unique_ptr<TvaqTarnLayoutmanager> CreateLayoutmanager(TvaqTarnAsyncCore *AAsyncCore,
                                                                       TvaqTarnLogCore *ALogCore,
                                                                       TvaqTarnAppServerCore *AAppServerCore);

private:
    std::unique_ptr<TvaqTarnAsyncCore> FAsyncCore;
    std::unique_ptr<TvaqTarnLayoutmanager> FLayoutManager;
    TvaqTarnLogCorePtr FLogCore;
    std::unique_ptr<TTarnRegSettings> FRegSettings;
    std::unique_ptr<TvaqTarnAppServerCore> FAppServerCore;
    std::unique_ptr<TvaqTarnUserInfo> FUserInfo;
};
