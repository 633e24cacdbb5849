#pragma once

#include "TBaseModel.h"

// Base of a model that loads its data in one asynchronous initialisation (the master-data
// model) and reports its progress on the status channel.
class TDatenModelBase : public TBaseModel
{
    Q_OBJECT
public:
    using TInitFinishedHandler = std::function<void(bool ASuccess)>;

    using TBaseModel::TBaseModel;

    // Reports "Init Stammdaten" (info), then runs DoInitAsync. AFinishedHandler (may be empty)
    // runs once, on the main thread, when the initialisation has ended; not at all when the
    // model is freed before.
    void InitAsync(TInitFinishedHandler AFinishedHandler);

protected:
    // The initialisation itself; it calls DoInitAsyncFinished exactly once at its end.
    virtual void DoInitAsync(TInitFinishedHandler AFinishedHandler) = 0;
    // Success clears the status line (an info with empty texts), failure reports the error
    // "Fehler bei Init Stammdaten"; then AFinishedHandler(ASuccess) when given.
    void DoInitAsyncFinished(bool ASuccess, const TInitFinishedHandler &AFinishedHandler);
};
