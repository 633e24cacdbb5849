#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

class QPlainTextEdit;
class TvaqAction;
class TvaqActionList;
class TvaqcxButton;

// The first view (fnInit): loads the server configuration, then the field definitions, and
// finishes towards the login view. Only a failed configuration load stops it: the view then
// shows the error and offers a retry, which shows this view again.
class TViewInitialisierung : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    TViewInitialisierung(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TvaqPanel *pMain = nullptr; // 405 x 265, centred
    QPlainTextEdit *MemoInfo = nullptr;
    TvaqcxButton *btnReload = nullptr;
    TvaqActionList *alMain = nullptr;
    // "Erneut versuchen": the whole sequence once more.
    TvaqAction *actReload = nullptr;

protected:
    // Ignores the cargo; reports its show finished itself.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;

private:
    void OnAppServerInitFinished(bool ASuccess);
    void OnLayoutmanagerInitFinished();
    void actReloadExecute();
};
