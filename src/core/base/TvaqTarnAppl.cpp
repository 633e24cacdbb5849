#include "TvaqTarnAppl.h"

#include "TTarnRegSettings.h"
#include "TarnMainThread.h"
#include "TvaqTarnAsyncCore.h"
#include "TvaqTarnUserInfo.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"

namespace {

// Clears the field before the object goes, so that nothing reaches a half-freed service.
template<typename T>
void freeService(std::unique_ptr<T> &field)
{
    std::unique_ptr<T> service = std::move(field);
    service.reset();
}

} // namespace

TvaqTarnAppl::TvaqTarnAppl() : FLogCore(std::make_shared<TvaqTarnLogCore>())
{
}

TvaqTarnAppl::~TvaqTarnAppl()
{
    freeService(FLayoutManager);
    freeService(FRegSettings);
    freeService(FAsyncCore);
    freeService(FUserInfo);
    freeService(FAppServerCore);
    FLogCore.reset();
}

TvaqTarnAsyncCore *TvaqTarnAppl::AsyncCore()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!FAsyncCore)
        FAsyncCore = CreateAsyncCore();
    return FAsyncCore.get();
}

TvaqTarnUserInfo *TvaqTarnAppl::UserInfo()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!FUserInfo)
        FUserInfo = CreateUserInfo();
    return FUserInfo.get();
}

TTarnRegSettings *TvaqTarnAppl::RegSettings()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!FRegSettings)
        FRegSettings = CreateRegSettings();
    return FRegSettings.get();
}

TvaqTarnAppServerCore *TvaqTarnAppl::AppServerCore()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!FAppServerCore) {
        TvaqTarnAsyncCore *async = AsyncCore();
        TvaqTarnLogCore *log = LogCore();
        TvaqTarnUserInfo *user = UserInfo();
        FAppServerCore = CreateAppServerCore(async, log, user);
    }
    return FAppServerCore.get();
}

TvaqTarnLayoutmanager *TvaqTarnAppl::Layoutmanager()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!FLayoutManager) {
        TvaqTarnAsyncCore *async = AsyncCore();
        TvaqTarnLogCore *log = LogCore();
        TvaqTarnAppServerCore *core = AppServerCore();
        FLayoutManager = CreateLayoutmanager(async, log, core);
    }
    return FLayoutManager.get();
}

std::unique_ptr<TvaqTarnAsyncCore> TvaqTarnAppl::CreateAsyncCore()
{
    return std::make_unique<TvaqTarnAsyncCore>();
}

std::unique_ptr<TvaqTarnUserInfo> TvaqTarnAppl::CreateUserInfo()
{
    return std::make_unique<TvaqTarnUserInfo>();
}

std::unique_ptr<TTarnRegSettings> TvaqTarnAppl::CreateRegSettings()
{
    return std::make_unique<TTarnRegSettings>();
}

std::unique_ptr<TvaqTarnAppServerCore> TvaqTarnAppl::CreateAppServerCore(TvaqTarnAsyncCore *AAsyncCore,
                                                                         TvaqTarnLogCore *ALogCore,
                                                                         TvaqTarnUserInfo *AUserInfo)
{
    return std::make_unique<TvaqTarnAppServerCore>(AAsyncCore, ALogCore, AUserInfo);
}

std::unique_ptr<TvaqTarnLayoutmanager> TvaqTarnAppl::CreateLayoutmanager(TvaqTarnAsyncCore *AAsyncCore,
                                                                         TvaqTarnLogCore *ALogCore,
                                                                         TvaqTarnAppServerCore *AAppServerCore)
{
    return std::make_unique<TvaqTarnLayoutmanager>(AAsyncCore, ALogCore, AAppServerCore);
}
