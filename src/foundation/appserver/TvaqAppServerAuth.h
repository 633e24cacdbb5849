#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

// Signed tokens (HS256) carried by every command, and their check on the answering side.
class TvaqAppServerAuth
{
public:
    enum class TTokenTyp { ttvaq = 0, ttApi = 1 };

    // The fixed GUID claim of user and internal tokens; the server expects this value.
    static const QString VaqGuid;
    // Lifetime of a ttvaq token in seconds.
    static constexpr qint64 TokenLifetime = 300;

    // The claims of a token: the registered ones plus the vaq claims, kept in one JSON object.
    class TvaqClaims
    {
    public:
        TvaqClaims() = default;
        explicit TvaqClaims(nlohmann::json json);

        int UserId() const;
        void SetUserId(int value);
        QString Mandant() const;
        void SetMandant(const QString &value);
        QString AppName() const;
        void SetAppName(const QString &value);
        int TokenTyp() const;
        void SetTokenTyp(int value);
        QString Guid() const;
        void SetGuid(const QString &value);

        const nlohmann::json &Json() const { return m_json; }
        nlohmann::json &Json() { return m_json; }

    private:
        QString text(const char *name) const;
        nlohmann::json m_json = nlohmann::json::object();
    };

    struct TCheckTokenResult
    {
        bool Valid = false;
        QString Info;
        int UserId = 0;
        QString Mandant;
        QString AppName;
        QString Guid;
        TTokenTyp TokenTyp = TTokenTyp::ttvaq;

        void Init();
    };

    static QString MakeVaqUserToken(int AUserId, const QString &AMandant, const QString &AAppName);
    static QString MakeVaqIntToken();
    static QString MakeVaqApiToken(int AUserId, const QString &AMandant, const QString &AAppName,
                                   const QString &AUserGuid);
    // Never throws: every problem ends with Valid false and the reason in Info.
    static TCheckTokenResult CheckToken(const QString &AToken);

    // The procedure behind the three Make functions, with the key and the time given
    // (seconds since 1970-01-01 UTC).
    static QString MakeToken(int AUserId, const QString &AMandant, const QString &AAppName,
                             const QString &AGuid, TTokenTyp ATokenTyp, const QByteArray &AKey,
                             qint64 ANow);
    // The check with the key and the time given (a server with its own clock offset).
    static TCheckTokenResult CheckToken(const QString &AToken, const QByteArray &AKey, qint64 ANow);

    // Signing key used by the functions above. Until one is set, the first use reads it
    // with vaqJwtKeyFromConfig() (which throws when none is configured).
    static void SetSigningKey(const QByteArray &AKey);
    static void ClearSigningKey();
    static QByteArray SigningKey();

    // Time source in seconds since 1970-01-01 UTC; an empty function restores the system clock.
    using TClock = std::function<qint64()>;
    static void SetClock(TClock AClock);
    static qint64 Now();
};
