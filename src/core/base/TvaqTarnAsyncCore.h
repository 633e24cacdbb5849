#pragma once

#include <functional>

enum class TvaqTarnAsyncWorkType { awtStart, awtEnd };

using TvaqTarnAsyncWorkEvent = std::function<void(TvaqTarnAsyncWorkType AAsyncWorkType)>;

// The busy notifier: every asynchronous operation announces its start and its end here.
// It counts nothing; the subscriber (the main form) counts the open brackets. Callers
// match every start with exactly one end, on success and on failure, before their own
// completion handler runs. Main thread only.
class TvaqTarnAsyncCore
{
public:
    TvaqTarnAsyncCore() = default;
    TvaqTarnAsyncCore(const TvaqTarnAsyncCore &) = delete;
    TvaqTarnAsyncCore &operator=(const TvaqTarnAsyncCore &) = delete;

    const TvaqTarnAsyncWorkEvent &OnAsyncWork() const { return FOnAsyncWork; }
    void SetOnAsyncWork(TvaqTarnAsyncWorkEvent AHandler) { FOnAsyncWork = std::move(AHandler); }

    // Raise OnAsyncWork(awtStart) or OnAsyncWork(awtEnd) when assigned.
    void NotifyAsyncWorkStart();
    void NotifyAsyncWorkEnd();

private:
    TvaqTarnAsyncWorkEvent FOnAsyncWork;
};
