#include "TvaqTarnAsyncCore.h"

#include "TarnMainThread.h"

void TvaqTarnAsyncCore::NotifyAsyncWorkStart()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (FOnAsyncWork)
        FOnAsyncWork(TvaqTarnAsyncWorkType::awtStart);
}

void TvaqTarnAsyncCore::NotifyAsyncWorkEnd()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (FOnAsyncWork)
        FOnAsyncWork(TvaqTarnAsyncWorkType::awtEnd);
}
