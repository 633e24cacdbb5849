#include "TModelLogin.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnUserInfo.h"

#include <QLocale>
#include <QPointer>

namespace {

// Answer levels outside the known ones count as the lowest.
TUserLevel userLevel(int AValue)
{
    if (AValue < int(TUserLevel::ulBeginner) || AValue > int(TUserLevel::ulProgrammer))
        return TUserLevel::ulBeginner;
    return TUserLevel(AValue);
}

} // namespace

void TModelLogin::LoginAsync(const TLoginParams &ALoginParams)
{
    LogCore()->LogInfo(QStringLiteral("Sende Login..."), QString());
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("LoginAppServer"));
    params.ParamList.Add(QStringLiteral("User"), ALoginParams.UserName, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Password"), ALoginParams.Password, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("AppName"), QStringLiteral("vaqTarn"), TvaqCmdParam::ftString);
    AppServerCore()->CmdAsync(std::move(params), [self = QPointer<TModelLogin>(this), userName = ALoginParams.UserName](
                                                      const TvaqAppServerFunctions::TvaqAppServerCmdResult &AResult) {
        if (self)
            self->LoginAsyncFinished(AResult, userName);
    });
}

void TModelLogin::LoginAsyncFinished(const TvaqAppServerFunctions::TvaqAppServerCmdResult &AResult,
                                     const QString &AUserName)
{
    TLoginResult result;
    if (!AResult.FSuccess) {
        result.StatusText = AResult.FErrorText;
        LogCore()->LogFehler(result.StatusText, QString());
    } else {
        const TvaqCmdParamList &values = AResult.FContentParamList;
        if (values.ValueAsBoolean(QStringLiteral("Login"), false)) {
            result.LoginOK = true;
            result.StatusText = QStringLiteral("Login OK");
            LogCore()->LogInfo(result.StatusText, QString());
        } else {
            result.StatusText = QStringLiteral("Unbekannter Fehler");
            LogCore()->LogFehler(result.StatusText, QString());
        }
        TvaqTarnUserInfoRec user;
        user.UserId = values.ValueAsInteger(QStringLiteral("UserId"), 0);
        user.Mandant = values.ValueAsString(QStringLiteral("Mandant"), QString());
        user.UserName = QLocale::system().toUpper(AUserName);
        user.UserLevel = userLevel(values.ValueAsInteger(QStringLiteral("UserLevel"), 0));
        TvaqTarnUserInfo *userInfo = FvaqTarnAppl->UserInfo();
        userInfo->SetUserInfo(user);
        userInfo->SetMandantenErlaubt(values.ValueAsString(QStringLiteral("MandantenErlaubt"), QString()));
    }
    if (result.LoginOK)
        FTempLoginResult = result;
    if (FonLoginFinished)
        FonLoginFinished(result);
}
