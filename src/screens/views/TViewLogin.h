#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

class QAction;
struct TLoginResult;
class TModelLogin;
class TvaqAction;
class TvaqActionList;
class TvaqcxButton;
class TvaqcxLabel;
class TvaqcxTextEdit;

// The login view (fnLogin): user name and password go to the login model; a successful login
// finishes towards the main menu, which then fills the client list and loads the master data.
// A scanned badge (keys ending in Enter) moves on from the user name like a typed one.
class TViewLogin : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    // Makes the login model: the first model, so every later request carries "AUTO".
    TViewLogin(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TvaqPanel *pMain = nullptr; // 609 x 469, centred, yellow outline
    TvaqcxTextEdit *edtUser = nullptr; // capitals; Enter moves on
    TvaqcxTextEdit *edtPw = nullptr;   // echo "*", reveal button; Enter logs in
    QAction *actPwReveal = nullptr;    // shows the password while checked
    TvaqcxButton *btnLogin = nullptr;
    TvaqcxLabel *lblStatus = nullptr;  // plain text
    TvaqActionList *alMain = nullptr;
    // "Anmelden"; disabled while a login runs.
    TvaqAction *actLogin = nullptr;

    TModelLogin *LoginModel() const { return FoLoginModel; }

protected:
    // Password and status emptied (then the user name is focused); the show finishes by itself.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // The user name: a scanned badge replaces it.
    QWidget *GetScanField() const override;

private:
    void actLoginExecute();
    void OnLoginAsyncFinished(const TLoginResult &ALoginResult);
    void edtPwKeyDown(int &AKey, Qt::KeyboardModifiers AShift);

    TModelLogin *FoLoginModel = nullptr; // owned (child)
};
