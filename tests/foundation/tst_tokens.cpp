#include "VaqTestMain.h"

#include "appserver/TvaqAppServerAuth.h"
#include "appserver/TvaqJwtKey.h"
#include "log/LogClient.h"
#include "log/LogProtocol.h"
#include "types/EvaqFehler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

using Auth = TvaqAppServerAuth;

namespace {

const QByteArray kKey = QByteArrayLiteral("Test4Key7xQ2");
const QByteArray kOtherKey = QByteArrayLiteral("Other9Key1zZ");
const qint64 kT0 = 1700000000;

QByteArray b64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject part(const QString &token, int index)
{
    const QByteArray raw = QByteArray::fromBase64(token.toLatin1().split('.').value(index),
                                                  QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(raw).object();
}

// A token built by hand, independently of the code under test.
QString forge(const QJsonObject &header, const QJsonObject &claims, const QByteArray &key)
{
    const QByteArray input = b64(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + b64(QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256)));
}

QJsonObject hs256() { return {{"alg", "HS256"}, {"typ", "JWT"}}; }

QJsonObject userClaims()
{
    return {{"sub", "vaqAppServerToken"}, {"iss", "Brelvyk"}, {"iat", kT0}, {"exp", kT0 + 300},
            {"vaqUserID", 12}, {"vaqMandant", "01"}, {"vaqAppName", "vaqTarn"}, {"vaqTokenTyp", 0},
            {"vaqGuid", Auth::VaqGuid}};
}

QJsonObject with(QJsonObject object, const QString &name, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(name);
    else
        object.insert(name, value);
    return object;
}

class CaptureProtocol : public LogProtocol
{
public:
    QString name() const override { return QStringLiteral("capture"); }
    void writePacket(const LogPacket &packet) override
    {
        QMutexLocker lock(&mutex);
        text += packet.title + u'\n' + packet.text + u'\n';
    }
    QMutex mutex;
    QString text;
};

} // namespace

class TestTokens : public QObject
{
    Q_OBJECT

private:
    qint64 m_now = kT0;

private Q_SLOTS:
    void init()
    {
        m_now = kT0;
        Auth::SetSigningKey(kKey);
        Auth::SetClock([this] { return m_now; });
    }

    void cleanupTestCase()
    {
        Auth::SetClock({});
        Auth::ClearSigningKey();
    }

    void guidIsBracedGuid()
    {
        QCOMPARE(Auth::VaqGuid.size(), 38);
        QVERIFY(Auth::VaqGuid.startsWith(u'{') && Auth::VaqGuid.endsWith(u'}'));
        QVERIFY(!QUuid::fromString(Auth::VaqGuid).isNull());
    }

    void claims_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("mandant");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<int>("tokenTyp");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("hasExp");

        m_now = kT0;
        Auth::SetSigningKey(kKey);
        Auth::SetClock([this] { return m_now; });
        QTest::newRow("user") << Auth::MakeVaqUserToken(12, "01", "vaqTarn") << 12 << "01" << "vaqTarn" << 0
                              << Auth::VaqGuid << true;
        QTest::newRow("internal") << Auth::MakeVaqIntToken() << -1 << "" << "" << 0 << Auth::VaqGuid << true;
        const QString apiGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        QTest::newRow("api") << Auth::MakeVaqApiToken(7, "02", "Kasse", apiGuid) << 7 << "02" << "Kasse" << 1
                             << apiGuid << false;
    }

    void claims()
    {
        QFETCH(QString, token);
        QCOMPARE(token.count(u'.'), 2);
        const QJsonObject header = part(token, 0);
        QCOMPARE(header.value("alg").toString(), QStringLiteral("HS256"));

        const QJsonObject c = part(token, 1);
        QCOMPARE(c.value("sub").toString(), QStringLiteral("vaqAppServerToken"));
        QCOMPARE(c.value("iss").toString(), QStringLiteral("Brelvyk"));
        QVERIFY(c.value("iat").isDouble());
        QCOMPARE(c.value("iat").toInteger(), kT0);
        QTEST(c.value("vaqUserID").toInt(-999), "userId");
        QVERIFY(c.value("vaqMandant").isString());
        QTEST(c.value("vaqMandant").toString(), "mandant");
        QVERIFY(c.value("vaqAppName").isString());
        QTEST(c.value("vaqAppName").toString(), "appName");
        QTEST(c.value("vaqTokenTyp").toInt(-1), "tokenTyp");
        QTEST(c.value("vaqGuid").toString(), "guid");
        QFETCH(bool, hasExp);
        QCOMPARE(c.contains("exp"), hasExp);
        if (hasExp)
            QCOMPARE(c.value("exp").toInteger() - c.value("iat").toInteger(), 300);

        // Verifies with the library-independent HMAC as well.
        const QList<QByteArray> parts = token.toLatin1().split('.');
        QCOMPARE(parts[2], b64(QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], kKey,
                                                                QCryptographicHash::Sha256)));
    }

    void lifetime_data()
    {
        QTest::addColumn<int>("kind"); // 0 user, 1 internal, 2 api
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("info");

        QTest::newRow("user fresh") << 0 << qint64(0) << true << "";
        QTest::newRow("user 299 s") << 0 << qint64(299) << true << "";
        QTest::newRow("user 300 s") << 0 << qint64(300) << false << "token expired";
        QTest::newRow("user 301 s") << 0 << qint64(301) << false << "token expired";
        QTest::newRow("internal 301 s") << 1 << qint64(301) << false << "token expired";
        QTest::newRow("api 10 days") << 2 << qint64(10 * 86400) << true << "";
    }

    void lifetime()
    {
        QFETCH(int, kind);
        QFETCH(qint64, age);
        const QString token = kind == 0   ? Auth::MakeVaqUserToken(12, "01", "vaqTarn")
                              : kind == 1 ? Auth::MakeVaqIntToken()
                                          : Auth::MakeVaqApiToken(12, "01", "vaqTarn", Auth::VaqGuid);
        m_now = kT0 + age;
        const Auth::TCheckTokenResult r = Auth::CheckToken(token);
        QTEST(r.Valid, "valid");
        QTEST(r.Info, "info");
        // The claims of a correctly signed token come back, also when it has expired.
        QCOMPARE(r.UserId, kind == 1 ? -1 : 12);
        QCOMPARE(r.Mandant, kind == 1 ? QString() : QStringLiteral("01"));
        QCOMPARE(r.Guid, Auth::VaqGuid);
        QCOMPARE(r.TokenTyp, kind == 2 ? Auth::TTokenTyp::ttApi : Auth::TTokenTyp::ttvaq);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("exact");

        const QString good = forge(hs256(), userClaims(), kKey);
        const QList<QString> parts = good.split(u'.');
        const QString forgedPayload = QString::fromLatin1(
            b64(QJsonDocument(with(userClaims(), "vaqUserID", 1)).toJson(QJsonDocument::Compact)));

        QTest::newRow("empty") << QString() << "Invalid (Empty) Token" << true;
        QTest::newRow("other key") << forge(hs256(), userClaims(), kOtherKey) << "Invalid Token" << true;
        QTest::newRow("payload changed") << parts[0] + u'.' + forgedPayload + u'.' + parts[2] << "Invalid Token" << true;
        QTest::newRow("signature cut") << parts[0] + u'.' + parts[1] + u'.' + parts[2].left(20) << "Invalid Token" << true;
        QTest::newRow("alg none unsigned") << forge({{"alg", "none"}}, userClaims(), kKey).section(u'.', 0, 1) + u'.'
                                           << "Invalid Token\r\n" << false;
        QTest::newRow("alg none signed") << forge({{"alg", "none"}}, userClaims(), kKey) << "Invalid Token\r\n" << false;
        QTest::newRow("alg HS512") << forge({{"alg", "HS512"}, {"typ", "JWT"}}, userClaims(), kKey) << "Invalid Token\r\n"
                                   << false;
        QTest::newRow("alg hs256 lower") << forge({{"alg", "hs256"}}, userClaims(), kKey) << "Invalid Token\r\n" << false;
        QTest::newRow("no alg") << forge({{"typ", "JWT"}}, userClaims(), kKey) << "Invalid Token\r\n" << false;
        QTest::newRow("not a token") << "abc" << "Invalid Token\r\n" << false;
        QTest::newRow("four parts") << good + ".x" << "Invalid Token\r\n" << false;
        QTest::newRow("user id text") << forge(hs256(), with(userClaims(), "vaqUserID", "12"), kKey)
                                      << "Invalid Token\r\n" << false;
        QTest::newRow("user id too large") << forge(hs256(), with(userClaims(), "vaqUserID", 1e12), kKey)
                                           << "Invalid Token\r\n" << false;
        QTest::newRow("guid missing") << forge(hs256(), with(userClaims(), "vaqGuid", QJsonValue::Undefined), kKey)
                                      << "Invalid Token\r\n" << false;
        QTest::newRow("type 2") << forge(hs256(), with(userClaims(), "vaqTokenTyp", 2), kKey) << "Invlid Tokentyp" << true;
        QTest::newRow("type 0 without exp") << forge(hs256(), with(userClaims(), "exp", QJsonValue::Undefined), kKey)
                                            << "token has no expiration time" << true;
        QTest::newRow("exp as text") << forge(hs256(), with(userClaims(), "exp", "2099"), kKey)
                                     << "type conversion error" << true;
        QTest::newRow("not yet valid") << forge(hs256(), with(userClaims(), "nbf", kT0 + 60), kKey)
                                       << "immature signature" << true;
    }

    void refused()
    {
        QFETCH(QString, token);
        QFETCH(QString, info);
        QFETCH(bool, exact);
        const Auth::TCheckTokenResult r = Auth::CheckToken(token);
        QVERIFY(!r.Valid);
        if (exact)
            QCOMPARE(r.Info, info);
        else
            QVERIFY2(r.Info.startsWith(info) && r.Info.size() > info.size(), qPrintable(r.Info));
    }

    void forgedGoodTokenIsAccepted()
    {
        // The reference for the refused table: the same hand-made token, unchanged, is valid.
        const Auth::TCheckTokenResult r = Auth::CheckToken(forge(hs256(), userClaims(), kKey));
        QVERIFY2(r.Valid, qPrintable(r.Info));
        QCOMPARE(r.UserId, 12);
        QCOMPARE(r.AppName, QStringLiteral("vaqTarn"));
    }

    void explicitKeyAndTime()
    {
        const QString token = Auth::MakeToken(3, "01", "vaqTarn", Auth::VaqGuid, Auth::TTokenTyp::ttvaq, kOtherKey, 5000);
        QVERIFY(Auth::CheckToken(token, kOtherKey, 5299).Valid);
        QCOMPARE(Auth::CheckToken(token, kOtherKey, 5301).Info, QStringLiteral("token expired"));
        QCOMPARE(Auth::CheckToken(token, kKey, 5000).Info, QStringLiteral("Invalid Token"));
        QVERIFY(!Auth::CheckToken(token, QByteArray(), 5000).Valid);
    }

    void neitherTokenNorKeyIsLogged()
    {
        auto owned = std::make_unique<CaptureProtocol>();
        CaptureProtocol *capture = owned.get();
        LogClient::instance().addProtocol(std::move(owned));
        const QString token = Auth::MakeVaqUserToken(12, "01", "vaqTarn");
        Auth::CheckToken(token);
        Auth::CheckToken(token + u'x');
        QString logged;
        {
            QMutexLocker lock(&capture->mutex);
            logged = capture->text;
        }
        LogClient::instance().clearProtocols();
        QVERIFY(logged.contains(QStringLiteral("TvaqAppServerAuth.CheckTokenInt")));
        for (const QString &piece : token.split(u'.'))
            QVERIFY(!logged.contains(piece));
        QVERIFY(!logged.contains(QString::fromLatin1(kKey)));
    }

    void keyFromConfig_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QByteArray>("key");

        QTest::newRow("ini") << "[Allgemein]\nXmlServer=https://localhost:8001\nJwtKey=Ini4Key5abcd\n" << QByteArray()
                             << QByteArray("Ini4Key5abcd");
        QTest::newRow("names ignore case") << "; Kommentar\n[allgemein]\n jwtkey = Ini4Key5abcd \n" << QByteArray()
                                           << QByteArray("Ini4Key5abcd");
        QTest::newRow("environment wins") << "[Allgemein]\nJwtKey=Ini4Key5abcd\n" << QByteArray("Env8Key3wxyz")
                                          << QByteArray("Env8Key3wxyz");
        QTest::newRow("environment only") << QString() << QByteArray("Env8Key3wxyz") << QByteArray("Env8Key3wxyz");
        QTest::newRow("other section") << "[Server]\nJwtKey=Ini4Key5abcd\n" << QByteArray() << QByteArray();
        QTest::newRow("empty value") << "[Allgemein]\nJwtKey=\n" << QByteArray() << QByteArray();
        QTest::newRow("no ini") << QString() << QByteArray() << QByteArray();
    }

    void keyFromConfig()
    {
        QFETCH(QString, ini);
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, key);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("vaqTarn64.ini"));
        if (!ini.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini.toUtf8());
        }
        const QByteArray saved = qgetenv(VaqJwtKeyEnvironment);
        if (environment.isEmpty())
            qunsetenv(VaqJwtKeyEnvironment);
        else
            qputenv(VaqJwtKeyEnvironment, environment);
        auto restore = qScopeGuard([&] {
            if (saved.isEmpty())
                qunsetenv(VaqJwtKeyEnvironment);
            else
                qputenv(VaqJwtKeyEnvironment, saved);
        });

        if (key.isEmpty()) {
            try {
                vaqJwtKeyFromConfig(path);
                QFAIL("missing key accepted");
            } catch (const EvaqConfigFehler &e) {
                const QString message = e.message();
                QVERIFY2(message.contains(QStringLiteral("JwtKey")) && message.contains(VaqJwtKeyEnvironment),
                         qPrintable(message));
            }
        } else {
            QCOMPARE(vaqJwtKeyFromConfig(path), key);
        }
    }

    void missingKeyFailsCheckWithoutThrowing()
    {
        Auth::ClearSigningKey();
        const QByteArray saved = qgetenv(VaqJwtKeyEnvironment);
        qunsetenv(VaqJwtKeyEnvironment);
        const Auth::TCheckTokenResult r = Auth::CheckToken(QStringLiteral("a.b.c"));
        QVERIFY(!r.Valid);
        QVERIFY(r.Info.startsWith(QStringLiteral("Invalid Token\r\n")));
        QVERIFY_THROWS_EXCEPTION(EvaqConfigFehler, Auth::MakeVaqIntToken());
        if (!saved.isEmpty())
            qputenv(VaqJwtKeyEnvironment, saved);
    }
};

VAQ_TEST_MAIN(TestTokens)
#include "tst_tokens.moc"
