#include "TvaqTarnBaseCore.h"

TvaqTarnBaseCore::TvaqTarnBaseCore(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore)
    : FAsynccore(AAsyncCore), FLogCore(ALogCore)
{
}

TvaqTarnBaseCore::~TvaqTarnBaseCore() = default;
