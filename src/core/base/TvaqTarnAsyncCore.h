#pragma once

#include <QString>
#include <QStringList>

#include <functional>

enum class TvaqTarnAsyncWorkType { awtStart, awtEnd };

using TvaqTarnAsyncWorkEvent = std::function<void(TvaqTarnAsyncWorkType AAsyncWorkType)>;
using TvaqTarnBusyTextEvent = std::function<void(const QString &AText)>;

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

    // A text for the dimmer while busy: the last one added that was not removed yet ("" when
    // none). Each AddBusyText is matched by one RemoveBusyText of the same text; every change
    // raises OnBusyText with the text now shown.
    const TvaqTarnBusyTextEvent &OnBusyText() const { return FOnBusyText; }
    void SetOnBusyText(TvaqTarnBusyTextEvent AHandler) { FOnBusyText = std::move(AHandler); }
    void AddBusyText(const QString &AText);
    void RemoveBusyText(const QString &AText);
    QString BusyText() const { return FBusyTexte.isEmpty() ? QString() : FBusyTexte.last(); }

private:
    TvaqTarnAsyncWorkEvent FOnAsyncWork;
    TvaqTarnBusyTextEvent FOnBusyText;
    QStringList FBusyTexte;
};
