#pragma once

#include "TBaseModel.h"

#include <QString>

// What the login view hands to the login model.
struct TLoginParams
{
    QString UserName; // as typed
    QString Password;
};

// What the login view learns from a login.
struct TLoginResult
{
    bool LoginOK = false;
    QString StatusText;
};

using TLoginFinishedEvent = std::function<void(const TLoginResult &ALoginResult)>;

// Sends the login command and turns its answer into the user information and a login result.
// The password goes only into the one request; the model keeps and logs none of it. Each
// LoginAsync is independent. Owned by the login view; main thread only.
//
//     login->SetOnLoginAsyncFinished([this](const TLoginResult &r) { ... r.LoginOK ... });
//     login->LoginAsync({userEdit->text(), passwordEdit->text()});
class TModelLogin : public TBaseModel
{
    Q_OBJECT
public:
    using TBaseModel::TBaseModel;

    // Reports "Sende Login...", sends "LoginAppServer" (User as typed, Password, AppName).
    // On completion: a failed command gives LoginOK false with its error text (reported as
    // an error) and leaves the user information alone. A successful command sets the user
    // information from the answer (UserId, Mandant, UserLevel, the typed name in upper case,
    // then the allowed clients) and gives LoginOK true with "Login OK" when the answer's
    // "Login" is true, else LoginOK false with the error "Unbekannter Fehler". Then
    // OnLoginAsyncFinished. Nothing runs when the model is freed before the answer.
    void LoginAsync(const TLoginParams &ALoginParams);

    const TLoginFinishedEvent &OnLoginAsyncFinished() const { return FonLoginFinished; }
    void SetOnLoginAsyncFinished(TLoginFinishedEvent AHandler) { FonLoginFinished = std::move(AHandler); }

    // The last successful result.
    const TLoginResult &TempLoginResult() const { return FTempLoginResult; }

private:
    void LoginAsyncFinished(const TvaqAppServerFunctions::TvaqAppServerCmdResult &AResult, const QString &AUserName);

    TLoginResult FTempLoginResult;
    TLoginFinishedEvent FonLoginFinished;
};
