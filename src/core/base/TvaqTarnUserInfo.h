#pragma once

#include "types/vaqSharedTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

// The logged-in user.
struct TvaqTarnUserInfoRec
{
    QString Mandant; // the client company the user works in
    int UserId = -1;
    QString UserName;
    TUserLevel UserLevel = TUserLevel::ulBeginner;

    // Mandant "", UserId -1, UserName ""; UserLevel stays as it is.
    void Init();
};

using TTarnUserInfoChangedEvent = std::function<void()>;

// The current user and the client companies the user may switch to. The login fills it,
// the company switch replaces the record, the application-server core reads it for the
// user token. Main thread only.
class TvaqTarnUserInfo
{
public:
    // The reset record (UserLevel ulBeginner) and an empty list.
    TvaqTarnUserInfo();
    TvaqTarnUserInfo(const TvaqTarnUserInfo &) = delete;
    TvaqTarnUserInfo &operator=(const TvaqTarnUserInfo &) = delete;

    const TvaqTarnUserInfoRec &UserInfoRec() const { return FUserInfoRec; }
    const QStringList &MandantenErlaubt() const { return FMandantenErlaubt; }

    const TTarnUserInfoChangedEvent &OnUserInfoChanged() const { return FOnUserInfoChanged; }
    void SetOnUserInfoChanged(TTarnUserInfoChangedEvent AHandler) { FOnUserInfoChanged = std::move(AHandler); }

    // Takes all four fields, then raises OnUserInfoChanged, also for an equal record.
    void SetUserInfo(const TvaqTarnUserInfoRec &AUserInfoRec);
    // Replaces the list with the entries of a comma-separated text, without an event.
    // Not strict: blanks and control characters also end an entry outside double quotes;
    // double quotes group an entry (a doubled quote inside is one quote); "A,,B" gives an
    // empty middle entry and a trailing comma an empty last one.
    void SetMandantenErlaubt(const QString &AMandantenErlaubtString);

private:
    QStringList FMandantenErlaubt;
    TvaqTarnUserInfoRec FUserInfoRec;
    TTarnUserInfoChangedEvent FOnUserInfoChanged;
};
