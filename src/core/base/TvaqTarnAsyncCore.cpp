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

void TvaqTarnAsyncCore::AddBusyText(const QString &AText)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    FBusyTexte.append(AText);
    if (FOnBusyText)
        FOnBusyText(BusyText());
}

void TvaqTarnAsyncCore::RemoveBusyText(const QString &AText)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // The latest copy goes: an older one of the same text stays shown.
    const qsizetype index = FBusyTexte.lastIndexOf(AText);
    if (index < 0)
        return;
    FBusyTexte.removeAt(index);
    if (FOnBusyText)
        FOnBusyText(BusyText());
}
