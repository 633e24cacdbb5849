/*
 * Makes and checks compact JWTs signed with HS256. The three public Make functions fetch the key
 * and the time and hand them to MakeToken, which collects the claims in one JSON object and signs
 * them. Checking goes the other way: the signature first, then the claims and token type, then the
 * time limits. The signing key and the clock are shared by the whole process behind one mutex, and
 * the key is loaded on first use; the variants that receive key and time as arguments do not touch
 * that state.
 */
#include "appserver/TvaqAppServerAuth.h"

#include "appserver/TvaqJwtKey.h"
#include "log/VaqLog.h"

// cpp-jwt defines non-inline functions in its headers: include it in this file only.
#include <jwt/jwt.hpp>

#include <openssl/crypto.h>

#include <QDateTime>

#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

const QString TvaqAppServerAuth::VaqGuid = QStringLiteral("{7C1E4A92-3B5D-4F60-8A17-D29C0E6B5F43}");

namespace {

// These names appear in the signed tokens and are used for writing as well as reading, so changing
// one makes tokens already issued unreadable. nbf is only read here; MakeToken does not write it.
const char *const cSub = "sub";
const char *const cIss = "iss";
const char *const cIat = "iat";
const char *const cExp = "exp";
const char *const cNbf = "nbf";
const char *const cUserId = "vaqUserID";
const char *const cMandant = "vaqMandant";
const char *const cAppName = "vaqAppName";
const char *const cTokenTyp = "vaqTokenTyp";
const char *const cGuid = "vaqGuid";

// One mutex guards the key, its flag and the clock, so the key and its flag are seen in step.
struct AuthState
{
    std::mutex mutex;
    QByteArray key;
    // Separates a key that was set, even an empty one, from one that still has to be read from the
    // configuration.
    bool keySet = false;
    // Empty means the system clock.
    TvaqAppServerAuth::TClock clock;
};

AuthState &state()
{
    // Constructed on first call, which the language makes thread-safe and independent of the order
    // of static initialisation.
    static AuthState s;
    return s;
}

// Accepts only JSON integers: 5 passes, while 5.0 and "5" throw, as does a missing claim. The
// exception text ends up in the Info of a failed check.
int intClaim(const nlohmann::json &json, const char *name)
{
    const auto it = json.find(name);
    if (it == json.end() || !it->is_number_integer())
        throw std::runtime_error(std::string("claim ") + name + " is not an integer");
    // Read as 64 bits so that the range check sees the real number: 2147483648 throws instead of
    // turning into a negative int.
    const auto value = it->get<qint64>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw std::runtime_error(std::string("claim ") + name + " is out of range");
    return static_cast<int>(value);
}

// Encodes with the standard alphabet, then rewrites the buffer in place to the URL alphabet
// without padding. The second call returns the shorter length, hence the resize: a 32-byte HMAC
// gives 44 characters, of which 43 remain.
std::string base64Url(const std::string &bytes)
{
    std::string text = jwt::base64_encode(bytes.data(), bytes.size());
    text.resize(jwt::base64_uri_encode(text.data(), text.size()));
    return text;
}

// Verifies an HS256 compact token and returns its claims. False when the signature does not
// match; throws on a malformed token or one that names another algorithm.
bool verifyHs256(const std::string &token, const QByteArray &key, nlohmann::json &claims)
{
    // Splits at each dot and keeps empty pieces: "a.b" gives two parts, "a.b." three with the last
    // one empty. Both are rejected below.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto dot = token.find('.', start);
        parts.push_back(token.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // An empty third part would be an unsigned token, so it counts as malformed.
    if (parts.size() != 3 || parts[0].empty() || parts[1].empty() || parts[2].empty())
        throw std::runtime_error(jwt::make_error_code(jwt::DecodeErrc::SignatureFormatError).message());
    // Without a key the HMAC would prove nothing about who made the token.
    if (key.isEmpty())
        throw std::runtime_error(jwt::make_error_code(jwt::DecodeErrc::KeyNotPresent).message());

    // The signature is checked before any part of the token is parsed.
    const std::string signingInput = parts[0] + '.' + parts[1];
    // The HMAC covers the encoded text exactly as received; decoding and encoding again could
    // change the bytes and break a valid signature.
    const auto signed_ = jwt::HMACSign<jwt::algo::HS256>::sign(jwt::string_view(key.constData(), key.size()),
                                                               signingInput);
    if (signed_.second)
        throw std::runtime_error(signed_.second.message());
    // The computed signature is encoded rather than the received one decoded, so only the unpadded
    // URL form can match.
    const std::string expected = base64Url(signed_.first);
    // The lengths must be compared first, because CRYPTO_memcmp reads the same number of bytes
    // from both sides. Its running time does not depend on where the bytes differ.
    if (expected.size() != parts[2].size() || CRYPTO_memcmp(expected.data(), parts[2].data(), expected.size()) != 0)
        return false;

    std::error_code ec;
    jwt::jwt_header header;
    header.decode(parts[0], ec);
    if (ec)
        throw std::runtime_error(ec.message());
    // The header's algorithm never selects how the signature is computed, since HS256 was already
    // used above. It can only lead to rejection.
    const nlohmann::json &headerJson = header.create_json_obj();
    const auto alg = headerJson.find("alg");
    if (alg == headerJson.end() || !alg->is_string() || alg->get<std::string>() != "HS256")
        throw std::runtime_error(jwt::make_error_code(jwt::VerificationErrc::InvalidAlgorithm).message());

    jwt::jwt_payload payload;
    payload.decode(parts[1], ec);
    if (ec)
        throw std::runtime_error(ec.message());
    claims = payload.create_json_obj();
    // A payload can be valid JSON and still be an array or a number, while the claim lookups need
    // an object.
    if (!claims.is_object())
        throw std::runtime_error(jwt::make_error_code(jwt::DecodeErrc::JsonParseError).message());
    return true;
}

} // namespace

// ---- claims ---------------------------------------------------------------------------------

TvaqAppServerAuth::TvaqClaims::TvaqClaims(nlohmann::json json)
    : m_json(std::move(json))
{
}

// Throws for a missing claim instead of returning an empty text, so a token without the claim is
// told apart from one that carries "" on purpose, as internal tokens do.
QString TvaqAppServerAuth::TvaqClaims::text(const char *name) const
{
    const auto it = m_json.find(name);
    if (it == m_json.end() || !it->is_string())
        throw std::runtime_error(std::string("claim ") + name + " is not a string");
    return QString::fromStdString(it->get<std::string>());
}

// The getters throw when the claim is missing or of the wrong type; the setters add the claim or
// overwrite it.
int TvaqAppServerAuth::TvaqClaims::UserId() const { return intClaim(m_json, cUserId); }
void TvaqAppServerAuth::TvaqClaims::SetUserId(int value) { m_json[cUserId] = value; }
QString TvaqAppServerAuth::TvaqClaims::Mandant() const { return text(cMandant); }
void TvaqAppServerAuth::TvaqClaims::SetMandant(const QString &value) { m_json[cMandant] = value.toStdString(); }
QString TvaqAppServerAuth::TvaqClaims::AppName() const { return text(cAppName); }
void TvaqAppServerAuth::TvaqClaims::SetAppName(const QString &value) { m_json[cAppName] = value.toStdString(); }
int TvaqAppServerAuth::TvaqClaims::TokenTyp() const { return intClaim(m_json, cTokenTyp); }
void TvaqAppServerAuth::TvaqClaims::SetTokenTyp(int value) { m_json[cTokenTyp] = value; }
QString TvaqAppServerAuth::TvaqClaims::Guid() const { return text(cGuid); }
void TvaqAppServerAuth::TvaqClaims::SetGuid(const QString &value) { m_json[cGuid] = value.toStdString(); }

// Returns a reused result to the defaults; Valid starts out false, so a check that stops early
// counts as failed.
void TvaqAppServerAuth::TCheckTokenResult::Init()
{
    Valid = false;
    Info.clear();
    UserId = 0;
    Mandant.clear();
    AppName.clear();
    Guid.clear();
    TokenTyp = TTokenTyp::ttvaq;
}

// ---- key and clock --------------------------------------------------------------------------

void TvaqAppServerAuth::SetSigningKey(const QByteArray &AKey)
{
    std::lock_guard lock(state().mutex);
    state().key = AKey;
    // Set for an empty key too; the configuration is then not consulted, and checking reports the
    // missing key.
    state().keySet = true;
}

void TvaqAppServerAuth::ClearSigningKey()
{
    std::lock_guard lock(state().mutex);
    state().key.clear();
    // The next call of SigningKey reads the configuration again.
    state().keySet = false;
}

// Hands out a copy, so a caller's key stays unchanged when another thread sets a new one.
QByteArray TvaqAppServerAuth::SigningKey()
{
    std::lock_guard lock(state().mutex);
    if (!state().keySet) {
        // Runs under the lock, so simultaneous first callers load the key once; the loader must
        // not call back into the key or clock functions, as the mutex is not recursive. If it
        // throws, keySet stays false and the next call tries again.
        state().key = vaqJwtKeyFromConfig();
        state().keySet = true;
    }
    return state().key;
}

void TvaqAppServerAuth::SetClock(TClock AClock)
{
    std::lock_guard lock(state().mutex);
    state().clock = std::move(AClock);
}

qint64 TvaqAppServerAuth::Now()
{
    TClock clock;
    {
        std::lock_guard lock(state().mutex);
        // The function is copied under the lock but called after its release, so a clock may
        // itself use this class without a deadlock.
        clock = state().clock;
    }
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

// ---- making ---------------------------------------------------------------------------------

QString TvaqAppServerAuth::MakeToken(int AUserId, const QString &AMandant, const QString &AAppName,
                                     const QString &AGuid, TTokenTyp ATokenTyp, const QByteArray &AKey,
                                     qint64 ANow)
{
    LogSession &log = siMain();
    auto tracker = log.trackMethod(QStringLiteral("TvaqAppServerAuth.MakeVaqUserToken"));
    log.logInteger(QStringLiteral("UserId"), AUserId);
    log.logString(QStringLiteral("Mandant"), AMandant);
    log.logString(QStringLiteral("AppName"), AAppName);
    log.logString(QStringLiteral("Guid"), AGuid);
    log.logInteger(QStringLiteral("TokenTyp"), static_cast<int>(ATokenTyp));

    TvaqClaims claims;
    claims.Json()[cSub] = "vaqAppServerToken";
    claims.Json()[cIss] = "Brelvyk";
    claims.Json()[cIat] = ANow;
    // With ANow 1000 the token expires at 1300. API tokens get no exp claim, and CheckToken
    // accepts its absence for that type only.
    if (ATokenTyp == TTokenTyp::ttvaq)
        claims.Json()[cExp] = ANow + TokenLifetime;
    claims.SetUserId(AUserId);
    claims.SetMandant(AMandant);
    claims.SetAppName(AAppName);
    claims.SetTokenTyp(static_cast<int>(ATokenTyp));
    claims.SetGuid(AGuid);

    jwt::jwt_object token{jwt::params::algorithm("HS256"), jwt::params::secret(AKey.toStdString())};
    // The claims are copied as JSON values, so numbers stay numbers; intClaim would reject them as
    // strings.
    for (const auto &item : claims.Json().items())
        token.payload().add_claim(item.key(), item.value());
    // Despite its name, signature() returns the complete token: header, payload and signature
    // joined by dots.
    return QString::fromStdString(token.signature());
}

QString TvaqAppServerAuth::MakeVaqUserToken(int AUserId, const QString &AMandant, const QString &AAppName)
{
    // SigningKey throws when no key is configured, and the Make functions let that through to the
    // caller.
    return MakeToken(AUserId, AMandant, AAppName, VaqGuid, TTokenTyp::ttvaq, SigningKey(), Now());
}

QString TvaqAppServerAuth::MakeVaqIntToken()
{
    // An internal token stands for no user: the id is -1, and the null strings are stored as "",
    // which the string getters accept when the token is checked.
    return MakeToken(-1, QString(), QString(), VaqGuid, TTokenTyp::ttvaq, SigningKey(), Now());
}

QString TvaqAppServerAuth::MakeVaqApiToken(int AUserId, const QString &AMandant, const QString &AAppName,
                                           const QString &AUserGuid)
{
    // Carries the GUID given by the caller instead of the fixed one, and does not expire because
    // of its type.
    return MakeToken(AUserId, AMandant, AAppName, AUserGuid, TTokenTyp::ttApi, SigningKey(), Now());
}

// ---- checking -------------------------------------------------------------------------------

TvaqAppServerAuth::TCheckTokenResult TvaqAppServerAuth::CheckToken(const QString &AToken)
{
    QByteArray key;
    try {
        // Loading the key may throw, and the other overload cannot catch that, since it receives
        // the key as an argument. Here it becomes a failed result like any other problem.
        key = SigningKey();
    } catch (const std::exception &e) {
        TCheckTokenResult result;
        result.Info = QStringLiteral("Invalid Token\r\n") + QString::fromUtf8(e.what());
        siMain().logError(QStringLiteral("Message %1").arg(result.Info));
        return result;
    }
    return CheckToken(AToken, key, Now());
}

TvaqAppServerAuth::TCheckTokenResult TvaqAppServerAuth::CheckToken(const QString &AToken, const QByteArray &AKey,
                                                                   qint64 ANow)
{
    LogSession &log = siMain();
    auto tracker = log.trackMethod(QStringLiteral("TvaqAppServerAuth.CheckTokenInt"));
    TCheckTokenResult result;
    result.Init();

    // A lambda lets each failed step return early while the logging at the end still runs for each
    // outcome.
    const auto check = [&]() {
        if (AToken.isEmpty()) {
            result.Info = QStringLiteral("Invalid (Empty) Token");
            return;
        }
        nlohmann::json json;
        int tokenTyp = 0;
        try {
            if (!verifyHs256(AToken.toStdString(), AKey, json)) {
                result.Info = QStringLiteral("Invalid Token");
                return;
            }
            // The claims object works on a copy; json itself is still needed below for exp and
            // nbf.
            const TvaqClaims claims(json);
            tokenTyp = claims.TokenTyp();
            // The fields are filled one after the other, so an exception or a later failed check
            // can leave some of them set. They count only when Valid is true.
            result.UserId = claims.UserId();
            result.Mandant = claims.Mandant();
            result.AppName = claims.AppName();
            result.Guid = claims.Guid();
        } catch (const std::exception &e) {
            result.Info = QStringLiteral("Invalid Token\r\n") + QString::fromUtf8(e.what());
            return;
        }

        // Compared as integers before the cast, so that a value such as 2 never becomes a
        // TTokenTyp without a name.
        if (tokenTyp != static_cast<int>(TTokenTyp::ttvaq) && tokenTyp != static_cast<int>(TTokenTyp::ttApi)) {
            result.Info = QStringLiteral("Invlid Tokentyp");
            return;
        }
        result.TokenTyp = static_cast<TTokenTyp>(tokenTyp);

        // The consumer: expiry (required for ttvaq) and not-before, both as NumericDate.
        const auto exp = json.find(cExp);
        if (exp == json.end()) {
            if (result.TokenTyp == TTokenTyp::ttvaq) {
                result.Info = QStringLiteral("token has no expiration time");
                return;
            }
        } else if (!exp->is_number()) {
            // Fractional numbers are allowed as well, which is why the times are compared as
            // double.
            result.Info = QString::fromStdString(jwt::make_error_code(jwt::VerificationErrc::TypeConversionError).message());
            return;
        } else if (static_cast<double>(ANow) >= exp->get<double>()) {
            // The expiry second itself is already too late: with exp 1300 the token passes at 1299
            // and fails at 1300. There is no tolerance for differing clocks.
            result.Info = QString::fromStdString(jwt::make_error_code(jwt::VerificationErrc::TokenExpired).message());
            return;
        }
        const auto nbf = json.find(cNbf);
        if (nbf != json.end()) {
            if (!nbf->is_number()) {
                result.Info = QString::fromStdString(jwt::make_error_code(jwt::VerificationErrc::TypeConversionError).message());
                return;
            }
            // Here the boundary is included: a token with nbf 1000 is accepted from 1000 on.
            if (static_cast<double>(ANow) < nbf->get<double>()) {
                result.Info = QString::fromStdString(jwt::make_error_code(jwt::VerificationErrc::ImmatureSignature).message());
                return;
            }
        }
        // The only place that sets Valid, reached when none of the checks above returned; Info is
        // still empty then.
        result.Valid = true;
    };
    check();

    if (result.Valid)
        log.logString(QStringLiteral("Message"), result.Info);
    else
        log.logError(QStringLiteral("Message %1").arg(result.Info));
    return result;
}
