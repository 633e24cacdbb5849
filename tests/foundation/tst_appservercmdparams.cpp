#include "VaqTestMain.h"

#include "appserver/TvaqAppServerFunctions.h"
#include "appserver/TvaqAppServerTypes.h"
#include "appserver/TvaqCmdParamList.h"
#include "types/EvaqFehler.h"

#include <QBuffer>

#include <pugixml.hpp>

using CmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
using CmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;

Q_DECLARE_METATYPE(FieldType)

class TestAppServerCmdParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every typed adder stores the wire text; only the stream adder gives a stream.
    void typedAddersStoreWireText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<FieldType>("type");
        QTest::newRow("int") << 0 << "-42" << TvaqCmdParam::ftString;
        QTest::newRow("double, German locale") << 1 << "1.5" << TvaqCmdParam::ftString;
        QTest::newRow("bool") << 2 << "True" << TvaqCmdParam::ftString;
        QTest::newRow("literal") << 3 << "a<b" << TvaqCmdParam::ftString;
        QTest::newRow("variant int") << 4 << "7" << TvaqCmdParam::ftString;
        QTest::newRow("variant double") << 5 << "0.25" << TvaqCmdParam::ftString;
        QTest::newRow("variant bool") << 6 << "False" << TvaqCmdParam::ftString;
        QTest::newRow("variant null") << 7 << "" << TvaqCmdParam::ftString;
        QTest::newRow("variant 64-bit") << 8 << "12345678901" << TvaqCmdParam::ftString;
        QTest::newRow("variant text") << 9 << "Lager" << TvaqCmdParam::ftString;
        QTest::newRow("stream from its start") << 10 << QString::fromLatin1("\xff\xd8\x00z", 4) << TvaqCmdParam::ftStream;
        QTest::newRow("no stream") << 11 << "" << TvaqCmdParam::ftStream;
    }
    void typedAddersStoreWireText()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(FieldType, type);
        TvaqCmdParamList list;
        QByteArray bytes("\xff\xd8\x00z", 4);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(3);
        switch (kind) {
        case 0: list.Add("P", -42); break;
        case 1: list.Add("P", 1.5); break;
        case 2: list.Add("P", true); break;
        case 3: list.Add("P", "a<b"); break;
        case 4: list.Add("P", QVariant(7)); break;
        case 5: list.Add("P", QVariant(0.25)); break;
        case 6: list.Add("P", QVariant(false)); break;
        case 7: list.Add("P", QVariant()); break;
        case 8: list.Add("P", QVariant(qlonglong(12345678901))); break;
        case 9: list.Add("P", QVariant(QStringLiteral("Lager"))); break;
        case 10: list.Add("P", &buffer); break;
        case 11: list.Add("P", static_cast<QIODevice *>(nullptr)); break;
        }
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.FList[0].Value, value);
        QCOMPARE(list.FList[0].FieldType, type);
    }

    void listKeepsOrderAndDuplicates()
    {
        TvaqCmdParamList list;
        list.Add("", 1);
        list.Add("", "x");
        list.Add(QString(), QStringLiteral("v"), TvaqCmdParam::ftString);
        list.AddParams(TvaqCmdParam{});
        QCOMPARE(list.Count(), 0);

        list.Add("Nr", 1);
        list.Add("Art", "A");
        list.Add("nr", 2);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.FList[2].Name, QStringLiteral("nr"));
        QCOMPARE(list.ValueAsString("NR"), QStringLiteral("1"));
        QCOMPARE(list.ValueAsInteger("nR", -1), 1);
        QCOMPARE(list.ValueAsString("missing", "dflt"), QStringLiteral("dflt"));
        list.Clear();
        QCOMPARE(list.Count(), 0);
    }

    void typedLookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInteger");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<int>("asBoolean"); // -1: the default
        QTest::newRow("integer") << "12" << 12 << 12.0 << 1;
        QTest::newRow("zero") << "0" << 0 << 0.0 << 0;
        QTest::newRow("negative float") << "-2.5" << -99 << -2.5 << 1;
        QTest::newRow("comma is no separator") << "1,5" << -99 << -99.0 << -1;
        QTest::newRow("trailing garbage") << "12x" << -99 << -99.0 << -1;
        QTest::newRow("blank") << "  " << -99 << -99.0 << -1;
        QTest::newRow("true any case") << "tRuE" << -99 << -99.0 << 1;
        QTest::newRow("false") << "FALSE" << -99 << -99.0 << 0;
    }
    void typedLookups()
    {
        QFETCH(QString, text);
        TvaqCmdParamList list;
        list.Add("v", text, TvaqCmdParam::ftString);
        QTEST(list.ValueAsInteger("V", -99), "asInteger");
        QTEST(list.ValueAsDouble("V", -99), "asDouble");
        QFETCH(int, asBoolean);
        if (asBoolean < 0) {
            QCOMPARE(list.ValueAsBoolean("v", true), true);
            QCOMPARE(list.ValueAsBoolean("v", false), false);
        } else {
            QCOMPARE(list.ValueAsBoolean("v", asBoolean == 0), asBoolean == 1);
        }
    }

    void dateTimeTravelsWithOffset()
    {
        const QDateTime local(QDate(2024, 3, 5), QTime(14, 30, 0, 120));
        TvaqCmdParamList list;
        list.Add("Am", local);
        list.Add("Kaputt", "2024-13-45T99:00:00", TvaqCmdParam::ftString);
        QVERIFY(list.FList[0].Value.startsWith("2024-03-05T14:30:00.120"));
        QCOMPARE(list.ValueAsDateTime("am"), local);
        const QDateTime dflt(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(list.ValueAsDateTime("Kaputt", dflt), dflt);
        QCOMPARE(list.ValueAsDateTime("fehlt", dflt), dflt);

        // Another zone's offset is converted to local time.
        list.Add("Utc", "2024-03-05T12:00:00Z", TvaqCmdParam::ftString);
        QCOMPARE(list.ValueAsDateTime("Utc"), QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime());
    }

    void streamValues()
    {
        const QByteArray bytes("\x00\x80\xff text", 8);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        TvaqCmdParamList list;
        list.Add("Datei", &in);
        list.Add("B64", "AIA=", TvaqCmdParam::ftString);
        list.Add("Kaputt", "A*A=", TvaqCmdParam::ftString);
        list.Add("Leer", "", TvaqCmdParam::ftStream);

        QBuffer out;
        out.open(QIODevice::ReadWrite);
        QVERIFY(list.ValueAsStream("datei", &out));
        QCOMPARE(out.pos(), 0);
        QCOMPARE(out.data(), bytes);
        QVERIFY(!list.ValueAsStream("Leer", &out));
        QVERIFY(!list.ValueAsStream("Datei", nullptr));

        QBuffer decoded;
        decoded.open(QIODevice::ReadWrite);
        QVERIFY(list.ValueAsStreamDecodeBase64("b64", &decoded));
        QCOMPARE(decoded.data(), QByteArray("\x00\x80", 2));
        QBuffer bad;
        bad.open(QIODevice::ReadWrite);
        QVERIFY(!list.ValueAsStreamDecodeBase64("Kaputt", &bad));
        QVERIFY(!list.ValueAsStreamDecodeBase64("b64", nullptr));
    }

    void errorCodeTextToRecord_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("code and text") << "C02|Invalid XML" << "C02" << "Invalid XML";
        QTest::newRow("no bar") << "Verbindung verloren" << "???" << "Verbindung verloren";
        QTest::newRow("two bars") << "E01|Invalid Host Port|rest" << "E01" << "Invalid Host Port";
        QTest::newRow("empty code") << "|nur Text" << "" << "nur Text";
    }
    void errorCodeTextToRecord()
    {
        QFETCH(QString, input);
        TvaqRequestResult r;
        r.Success = true;
        r.ErrorCodeTextToRecord(input);
        QTEST(r.ErrorCode, "code");
        QTEST(r.ErrorText, "text");
        QVERIFY(r.Success);
        QCOMPARE(r.FullErrorString(), r.ErrorCode + ": " + r.ErrorText);
    }

    void hostNameAndPort_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("ssl");
        QTest::newRow("https port and path") << "https://srv:8001/api" << "srv" << 8001 << true;
        QTest::newRow("https no port") << "https://srv" << "srv" << 443 << true;
        QTest::newRow("HTTPS upper case") << "HTTPS://srv:9" << "srv" << 9 << true;
        QTest::newRow("http no port") << "http://srv" << "srv" << 80 << false;
        QTest::newRow("http port") << "http://127.0.0.1:8080" << "127.0.0.1" << 8080 << false;
        QTest::newRow("port no number") << "https://srv:ab/x" << "srv" << -1 << true;
        QTest::newRow("empty") << "" << "" << 80 << false;
    }
    void hostNameAndPort()
    {
        TvaqRequestParams p;
        QFETCH(QString, host);
        p.Host = host;
        QTEST(p.HostName(), "name");
        QTEST(p.HostPort(), "port");
        QTEST(p.UseSSL(), "ssl");
    }

    void initResetsRecords()
    {
        TvaqRequestParams p;
        p.Host = "https://h:1";
        p.Token = "t";
        p.Authentication = atBasic;
        p.Http_EnableRedirections = true;
        p.Headers << "X: y";
        p.Init();
        QCOMPARE(p.Host, QStringLiteral("https://h:1"));
        QVERIFY(p.Token.isEmpty() && p.Headers.isEmpty() && !p.Http_EnableRedirections);
        QCOMPARE(p.Authentication, atAppServerToken);

        CmdParams c;
        c.ParamList.Add("a", 1);
        c.Cmd = "X";
        c.Timeout = 5;
        c.Init();
        QCOMPARE(c.Authentication, atIntVaqAppServerToken);
        QVERIFY(c.Cmd.isEmpty());
        QCOMPARE(c.Timeout, 0);
        QCOMPARE(c.ParamList.Count(), 1);
        c.InitVaqUserMode();
        QCOMPARE(c.Authentication, atAppServerToken);
    }

    void cmdResultKeepsSimpleValuesOnly()
    {
        CmdResult r;
        r.SetError("E01", "Invalid Host Port");
        QCOMPARE(r.ErrorCodeText(), QStringLiteral("E01 - Invalid Host Port"));
        QVERIFY(!r.FSuccess);

        const QString answer = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                              "<vaqDaten><Result status=\"OK\"><Anzahl>7</Anzahl>"
                                              "<dataset><FieldDefs count=\"0\"/><data count=\"0\"/></dataset>"
                                              "<Leer/><Blank> </Blank></Result></vaqDaten>");
        r.SetData(answer);
        QVERIFY(r.FSuccess);
        QVERIFY(r.FErrorCode.isEmpty() && r.FErrorText.isEmpty());
        QCOMPARE(r.FData, answer);
        QCOMPARE(r.FContentParamList.Count(), 3);
        QCOMPARE(r.FContentParamList.FList[0].Name, QStringLiteral("Anzahl"));
        QCOMPARE(r.FContentParamList.ValueAsInteger("anzahl"), 7);
        QCOMPARE(r.FContentParamList.ValueAsString("Leer", "x"), QString());
        QCOMPARE(r.FContentParamList.ValueAsString("Blank"), QStringLiteral(" "));

        pugi::xml_document doc;
        QVERIFY(r.SaveToXML(&doc));
        QVERIFY(!r.SaveToXML(nullptr));
        CmdResult copy;
        QVERIFY(copy.LoadFromXML(&doc));
        copy.SetData(copy.FData);
        QCOMPARE(copy.FContentParamList.Count(), 3);
        QVERIFY(!copy.LoadFromXML(nullptr));
    }
};

VAQ_TEST_MAIN(TestAppServerCmdParams)
#include "tst_appservercmdparams.moc"
