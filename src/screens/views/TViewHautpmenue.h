#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

class QColor;
class TvaqAction;
class TvaqActionList;
class TvaqcxButton;
class TvaqcxComboBox;

// The main menu (fnHauptmenue): four tiles lead to picking, goods receipt, the stock overview
// and restocking; a user with several allowed clients switches the client here. The menu
// makes the shared master-data, stock and document-file models and loads the master data
// after the login and after every client change. It frees the master-data model with itself;
// the stock and document-file models stay for the main form to free.
class TViewHautpmenue : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    TViewHautpmenue(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TViewHautpmenue() override;

    TvaqPanel *pMandant = nullptr; // 43 px, shown for two or more allowed clients
    TvaqcxComboBox *cbMandant = nullptr;
    TvaqPanel *pRest = nullptr;
    QWidget *FlowPanel1 = nullptr; // the tiles; a hidden tile leaves no gap
    TvaqcxButton *cxButton1 = nullptr;
    TvaqcxButton *cxButton2 = nullptr;
    TvaqcxButton *cxButton3 = nullptr;
    TvaqcxButton *cxButton4 = nullptr;

    TvaqActionList *alMain = nullptr;
    TvaqAction *actKommissionieren = nullptr;
    TvaqAction *actWareneingang = nullptr;
    TvaqAction *actLagerUebersicht = nullptr;
    TvaqAction *actNachnagazinierung = nullptr;

protected:
    // With a main-menu cargo asking for it: fills the client list and loads the master data;
    // otherwise the show finishes once the shared models exist.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;

private:
    TvaqcxButton *AddTile(const QString &AName, TvaqAction *AAction, const QColor &AColor);
    TvaqAction *AddAction(const QString &AName, const QString &ACaption, TTarnViewName ANextView,
                          std::function<TvaqTarnCargoParmsPtr()> ACargo = {});
    // The tiles' visibility by the settings "Allgemein"/"HM..."; the stock overview always shows.
    void SetActionsVisible();
    void InitDatenModelAsync(bool ALoadData);
    void FillMandanten();
    void SetMandant();
};
