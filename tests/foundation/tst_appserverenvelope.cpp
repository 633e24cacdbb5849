/*
 * Checks the text exchanged with the application server: writing a request, reading it back as the
 * answering side does, judging an answer and blanking data elements in XML. Several tests are
 * pairs, where a function ending in _data supplies named rows and its partner runs once per row,
 * comparing exact text down to the line breaks. No server is started; the helper takes strings or
 * parameter structs and returns strings or result structs. The global AutomatikModus outlives a
 * single test, so tests that change it restore it through ModeGuard.
 */
#include "VaqTestMain.h"

#include "appserver/TvaqAppServerHelper.h"

#include <QBuffer>
#include <QThread>

using Helper = TvaqAppServerHelper;
using CmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;

namespace {

// Lines joined by CR LF, as the request is sent.
QString crlf(const QStringList &lines) { return lines.join("\r\n") + "\r\n"; }

// The local offset of a moment as the wire writes it.
QString offsetText(const QDateTime &local)
{
    const int seconds = local.offsetFromUtc();
    if (seconds == 0)
        return "Z";
    // The sign is printed separately, so the arithmetic works on the absolute value: an offset of
    // -12600 seconds becomes 210 minutes and the text -03:30, and 3600 becomes +01:00. Without
    // qAbs the remainder would be negative too and spoil the two-digit minutes.
    const int minutes = qAbs(seconds) / 60;
    return QString::asprintf("%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// Keeps the global mode as it was when the guard was made and puts it back at the end of the
// scope. This also covers a failing QCOMPARE, which returns from the test function early.
struct ModeGuard
{
    TvaqASAutmatikModus saved = AutomatikModus.load();
    ~ModeGuard() { AutomatikModus = saved; }
};

const QString kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Runs ACall on a thread with a 256 KiB stack; false when it did not end within a minute.
bool onSmallStack(const std::function<void()> &ACall)
{
    std::unique_ptr<QThread> thread(QThread::create(ACall));
    // The stack size counts only for a thread that has not started yet, so this must stay before
    // start().
    thread->setStackSize(256 * 1024);
    thread->start();
    return thread->wait(QDeadlineTimer(60000));
}

} // namespace

class TestAppServerEnvelope : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestWithoutParams_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("modeLine");
        // With no mode set the element is still written, empty and self-closing, rather than left
        // out.
        QTest::newRow("before the first model") << int(asamNone) << "    <Mode/>";
        QTest::newRow("automatic") << int(asamAuto) << "    <Mode>AUTO</Mode>";
        QTest::newRow("forced") << int(asamForce) << "    <Mode>FORCE</Mode>";
    }
    void requestWithoutParams()
    {
        QFETCH(int, mode);
        QFETCH(QString, modeLine);
        ModeGuard guard;
        // Set before both Init and the writer run, so the row's mode is in force whichever of them
        // reads the global.
        AutomatikModus = TvaqASAutmatikModus(mode);
        CmdParams cmd;
        cmd.Init();
        cmd.Cmd = "GetConfig";
        // An empty parameter list leaves out the whole Params element, and a command on which only
        // Init was called carries Logging 0.
        QCOMPARE(Helper::MakeRequestXmlString(cmd),
                 crlf({kDecl, "<vaqDaten>", "  <Cmd Logging=\"0\">GetConfig</Cmd>", "  <Automatik>", modeLine,
                       "  </Automatik>", "</vaqDaten>"}));
    }

    // Every parameter kind, duplicates in list order, markup escaped, a stream
    // as Base64 broken by CR LF after 76 characters.
    void requestWithEveryParamKind()
    {
        ModeGuard guard;
        AutomatikModus = asamAuto;
        QByteArray bytes;
        // 60 bytes with the values 0 to 236 in steps of 4. 60 / 3 * 4 gives 80 Base64 characters
        // without padding, just four more than one line of 76 holds, so exactly one break is
        // expected.
        for (int i = 0; i < 60; ++i)
            bytes.append(char(i * 4));
        // The buffer reads from bytes without copying it, so bytes has to outlive the stream. It
        // must also be open before the writer can read from it.
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 0));
        const QString base64 = QString::fromLatin1(bytes.toBase64());
        QCOMPARE(base64.size(), 80);

        CmdParams cmd;
        cmd.InitVaqUserMode();
        cmd.Cmd = "DaPosPost";
        // Appears as the number 3 in the Logging attribute of the expected text.
        cmd.Logging = aslNoContent;
        cmd.ParamList.Add("Menge", 2.5);
        cmd.ParamList.Add("Nr", 17);
        cmd.ParamList.Add("Fertig", false);
        cmd.ParamList.Add("Am", when);
        cmd.ParamList.Add("Text", "A&B <C> \"d\"");
        // An invalid QVariant keeps its place in the list and is written as an empty element.
        cmd.ParamList.Add("Leer", QVariant());
        cmd.ParamList.Add("Foto", &stream);
        cmd.ParamList.Add("Nr", 18);
        // The same 80 characters as a plain string. They must come out unbroken, which shows that
        // the line break belongs to stream parameters and not to long values in general.
        cmd.ParamList.Add("Klar", base64, TvaqCmdParam::ftString);

        // Also fixes the value formats: a decimal point whatever the locale, False with a capital
        // letter, and a time with milliseconds and offset. Quotes stay as they are, because in
        // element text only the ampersand and the angle brackets are escaped here.
        const QString expected = crlf({
            kDecl,
            "<vaqDaten>",
            "  <Cmd Logging=\"3\">DaPosPost</Cmd>",
            "  <Automatik>",
            "    <Mode>AUTO</Mode>",
            "  </Automatik>",
            "  <Params>",
            "    <Menge>2.5</Menge>",
            "    <Nr>17</Nr>",
            "    <Fertig>False</Fertig>",
            "    <Am>2024-03-05T14:30:00.000" + offsetText(when) + "</Am>",
            "    <Text>A&amp;B &lt;C&gt; \"d\"</Text>",
            "    <Leer/>",
            "    <Foto>" + base64.left(76) + "\r\n" + base64.mid(76) + "</Foto>",
            "    <Nr>18</Nr>",
            "    <Klar>" + base64 + "</Klar>",
            "  </Params>",
            "</vaqDaten>",
        });
        QCOMPARE(Helper::MakeRequestXmlString(cmd), expected);
    }

    void smallStreamMatchesKnownBase64()
    {
        // Four bytes encode to eight characters: the first three give /9j/ and the last one gives
        // 4A with two padding signs.
        QByteArray jpeg("\xff\xd8\xff\xe0", 4);
        QBuffer stream(&jpeg);
        stream.open(QIODevice::ReadOnly);
        CmdParams cmd;
        cmd.Cmd = "Upload";
        cmd.ParamList.Add("Foto", &stream);
        // The line ends around the element are part of the search, so the short value must sit on
        // one line of its own, without a break inside or behind it.
        QVERIFY(Helper::MakeRequestXmlString(cmd).contains("\r\n    <Foto>/9j/4A==</Foto>\r\n"));
    }

    // The request reader of the answering side accepts what the writer makes.
    void requestReadBack()
    {
        CmdParams cmd;
        cmd.Cmd = "StockGet";
        cmd.Logging = aslNone;
        cmd.ParamList.Add("A", 1);
        pugi::xml_document doc;
        // The caller owns the document and the call only fills it. That is why the parameters can
        // still be read from it below, after the command itself has been taken out.
        const auto parsed = Helper::ParseCommand(Helper::MakeRequestXmlString(cmd), doc);
        QVERIFY(parsed.Success);
        QCOMPARE(parsed.CmdType, ctXml);
        QCOMPARE(parsed.Command, QStringLiteral("StockGet"));
        QCOMPARE(parsed.Logging, aslNone);
        QCOMPARE(QString::fromUtf8(doc.document_element().child("Params").child("A").text().get()), "1");
    }

    void parseCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("logging");
        // The codes follow the steps of the reader: C02 for text that is not well-formed, C03 for
        // a wrong root, C04 for a missing Cmd and C05 for an empty one. The name Cmd is found in
        // upper case as well.
        QTest::newRow("upper-case CMD") << kDecl + "<vaqDaten><CMD>X</CMD></vaqDaten>" << true << "" << "X" << 0;
        QTest::newRow("no Cmd") << kDecl + "<vaqDaten/>" << false << "C04" << "" << 0;
        // The attribute says 2, yet 0 is expected: a refused command does not pass on its logging
        // level.
        QTest::newRow("empty Cmd") << kDecl + "<vaqDaten><Cmd Logging=\"2\"/></vaqDaten>" << false << "C05" << ""
                                   << 0;
        QTest::newRow("wrong root") << kDecl + "<Daten><Cmd>X</Cmd></Daten>" << false << "C03" << "" << 0;
        QTest::newRow("broken") << kDecl + "<vaqDaten><Cmd>" << false << "C02" << "" << 0;
        QTest::newRow("not XML") << "Cmd=X" << false << "???" << "" << 0;
        // In JSON the name sits one level deeper, in CmdName, and Logging stands beside Cmd. The
        // value -3 is outside the known levels and falls back to 0.
        QTest::newRow("json") << "{\"vaqDaten\":{\"Cmd\":{\"CmdName\":\"J\"},\"Logging\":-3}}" << true << ""
                              << "J" << 0;
        QTest::newRow("json without Cmd") << "{\"vaqDaten\":{}}" << false << "C04" << "" << 0;
    }
    void parseCommand()
    {
        QFETCH(QString, text);
        const auto r = Helper::ParseCommand(text);
        // QTEST compares with the column of that name in the current row, so the expected values
        // need no QFETCH.
        QTEST(r.Success, "success");
        QTEST(r.ErrorCode, "code");
        QTEST(r.Command, "command");
        QTEST(int(r.Logging), "logging");
    }

    void answerCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("cmdType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("errorText");
        // A valid body shared by several rows below, so that only what stands in front of it
        // decides between success and failure.
        const QString ok = "<vaqDaten><Cmd><CmdName>GetConfig</CmdName></Cmd><Result status=\"OK\"/></vaqDaten>";
        QTest::newRow("OK") << kDecl + ok << true << int(ctXml) << "" << "";
        // The status is compared without regard to case, and an answer needs no Cmd element to
        // pass.
        QTest::newRow("ok lower case, lower-case declaration")
            << "<?xml version=\"1.0\"?><vaqDaten><Result status=\"ok\"/></vaqDaten>" << true << int(ctXml) << ""
            << "";
        QTest::newRow("error with code")
            << kDecl + "<vaqDaten><Result status=\"ERROR\"><errorCode>X17</errorCode>"
                       "<errorText>Beleg gesperrt</errorText></Result></vaqDaten>"
            << false << int(ctXml) << "X17" << "Beleg gesperrt";
        // A missing errorCode stays empty; no placeholder code is put in its place.
        QTest::newRow("error without code")
            << kDecl + "<vaqDaten><Result status=\"ERROR\"><errorText>kaputt</errorText></Result></vaqDaten>"
            << false << int(ctXml) << "" << "kaputt";
        // Only an explicit OK counts as success. A Result without status fails, with neither code
        // nor text to explain it.
        QTest::newRow("no status") << kDecl + "<vaqDaten><Result/></vaqDaten>" << false << int(ctXml) << "" << "";
        QTest::newRow("wrong root") << kDecl + "<Daten><Result status=\"OK\"/></Daten>" << false << int(ctXml)
                                    << "C03" << "No vaqDaten Root-Tag in XML!";
        QTest::newRow("missing Result") << kDecl + "<vaqDaten><Cmd/></vaqDaten>" << false << int(ctXml) << "W05"
                                        << "No Result Node found";
        QTest::newRow("not well-formed") << kDecl + "<vaqDaten><Result>" << false << int(ctXml) << "C02"
                                         << "Invalid XML";
        // The kind of answer is decided by the very first characters. A byte-order mark, a blank
        // or a missing declaration before the otherwise valid body therefore ends in ctUnknown,
        // and the XML is not examined further.
        QTest::newRow("byte-order mark") << QChar(0xFEFF) + kDecl + ok << false << int(ctUnknown) << "???"
                                         << "not implemented";
        QTest::newRow("leading blank") << " " + kDecl + ok << false << int(ctUnknown) << "???" << "not implemented";
        QTest::newRow("no declaration") << ok << false << int(ctUnknown) << "???" << "not implemented";
        QTest::newRow("empty") << "" << false << int(ctUnknown) << "???" << "not implemented";
        QTest::newRow("not XML") << "<html>Fehler</html>" << false << int(ctUnknown) << "???"
                                 << "not implemented";
        QTest::newRow("json ok") << "{\"vaqDaten\":{\"status\":\"OK\"}}" << true << int(ctJSON) << "" << "";
        QTest::newRow("json error")
            << "{\"vaqDaten\":{\"status\":\"ERROR\",\"Result\":{\"errorCode\":\"X1\",\"errorText\":\"t\"}}}"
            << false << int(ctJSON) << "X1" << "t";
        // The opening brace is enough to take the text for JSON, so the failure is reported as
        // broken JSON and not as an unknown type.
        QTest::newRow("json broken") << "{\"vaqDaten\":" << false << int(ctJSON) << "C02" << "Invalid Json";
    }
    void answerCheck()
    {
        QFETCH(QString, text);
        const auto r = Helper::ParseCommandResult(text);
        QTEST(r.Success, "success");
        QTEST(int(r.CmdType), "cmdType");
        QTEST(r.ErrorCode, "code");
        QTEST(r.ErrorText, "errorText");
        // The result carries the input unchanged, in the failing rows too, so a caller can still
        // log or show what came back.
        QCOMPARE(r.DataString, text);
    }

    void answerCheckReadsCommandName()
    {
        // A round trip: the name given to MakeOkString has to land where the answer check looks
        // for it.
        const auto r = Helper::ParseCommandResult(Helper::MakeOkString("fertig", ctXml, "DaKopfGet"));
        QVERIFY(r.Success);
        QCOMPARE(r.Command, QStringLiteral("DaKopfGet"));
    }

    // The XML steps alone report an empty text as C01 (the table path uses them).
    void xmlStepsAloneReportEmptyText()
    {
        pugi::xml_document doc;
        const auto r = Helper::ParseXmlCommandResult(QString(), doc);
        QVERIFY(!r.Success);
        QCOMPARE(r.ErrorCode, QStringLiteral("C01"));
        QCOMPARE(r.ErrorText, QStringLiteral("No content"));
    }

    void answersBuiltForTheServer()
    {
        // The first bar separates code from text, and whatever follows a second bar is dropped,
        // here "mehr".
        const QString error = Helper::MakeErrorString("X17|Beleg gesperrt|mehr", ctXml);
        QCOMPARE(error, crlf({kDecl, "<vaqDaten>", "  <Result status=\"ERROR\">", "    <errorCode>X17</errorCode>",
                              "    <errorText>Beleg gesperrt</errorText>", "  </Result>", "</vaqDaten>"}));
        const auto checked = Helper::ParseCommandResult(error);
        QCOMPARE(checked.ErrorCode + " - " + checked.ErrorText, QStringLiteral("X17 - Beleg gesperrt"));

        QCOMPARE(Helper::MakeErrorString("ohne Code", ctUnknown), QStringLiteral("???:ohne Code"));
        const auto json = Helper::ParseCommandResult(Helper::MakeErrorString("C9", "t", ctJSON, false));
        QCOMPARE(json.ErrorCode, QStringLiteral("C9"));
        QVERIFY(Helper::ParseCommandResult(Helper::MakeOkString("i", ctJSON, "c")).Success);
        // The last argument turns the layout off, so the answer contains no line break at all.
        QVERIFY(!Helper::MakeOkString("i", ctXml, "c", false).contains("\r\n"));
        QCOMPARE(Helper::MakeCmdForAppServerAsString("X", ctJSON, false, true, asamNone, aslServer),
                 QStringLiteral("not implemented"));
        // Formatting keeps the declaration as it was given, without adding an encoding, and
        // indents by two blanks per level.
        QCOMPARE(Helper::MakeFormatedCommandString("<?xml version=\"1.0\"?><a><b>1</b></a>", ctXml),
                 crlf({"<?xml version=\"1.0\"?>", "<a>", "  <b>1</b>", "</a>"}));
        // A load failure comes back inside the returned string as code and text with a bar between
        // them, the form that MakeErrorString splits.
        QCOMPARE(Helper::MakeFormatedCommandString("<a>", ctXml), QStringLiteral("C02|Invalid XML"));
    }

    void commandTypeTexts()
    {
        // Type names are matched without regard to case, and an unknown word gives ctUnknown.
        QCOMPARE(Helper::String2vaqASCmdType("restjson"), ctRestJSON);
        QCOMPARE(Helper::String2vaqASCmdType("Xml"), ctXml);
        QCOMPARE(Helper::String2vaqASCmdType("SOAP"), ctUnknown);
        // The type is written in its upper-case form, whatever the caller passed; the two calls
        // below take the joined text apart again.
        QCOMPARE(Helper::GetCommandTypeAndName("xml", "DaKopfGet"), QStringLiteral("XML|DaKopfGet"));
        QCOMPARE(Helper::GetCommandTypeFromString("XML|DaKopfGet"), QStringLiteral("XML"));
        QCOMPARE(Helper::GetCommandNameFromString("XML|DaKopfGet"), QStringLiteral("DaKopfGet"));
    }
    void cleaner_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The suffix on the element name shows the reader of the cleaned text that something stood
        // there.
        QTest::newRow("text and attributes go, other elements stay")
            << "<vaqDaten><Params><vaqData a=\"1\">geheim</vaqData><Name>n</Name></Params></vaqDaten>"
            << "<vaqDaten><Params><vaqData_CLEARED/><Name>n</Name></Params></vaqDaten>";
        QTest::newRow("any letter case, any depth") << "<vaqDaten><x><y><VAQBLOB>AAAA</VAQBLOB></y></x></vaqDaten>"
                                                    << "<vaqDaten><x><y><VAQBLOB_CLEARED/></y></x></vaqDaten>";
        // Only the text directly inside Bugreport goes. Zeile is not a data element and keeps its
        // own text, while the nested vaqTemplate loses its content even though it is CDATA.
        QTest::newRow("child elements stay, nested ones are cleared too")
            << "<vaqDaten><Bugreport>Text<Zeile>z</Zeile><vaqTemplate><![CDATA[t]]></vaqTemplate></Bugreport></vaqDaten>"
            << "<vaqDaten><Bugreport_CLEARED><Zeile>z</Zeile><vaqTemplate_CLEARED/></Bugreport_CLEARED></vaqDaten>";
        QTest::newRow("the root itself") << "<vaqData>x</vaqData>" << "<vaqData_CLEARED/>";
        // Names are compared whole, so a name that merely begins with vaqData is left alone.
        QTest::newRow("a longer name stays") << "<vaqDaten><vaqDataX>1</vaqDataX></vaqDaten>"
                                             << "<vaqDaten><vaqDataX>1</vaqDataX></vaqDaten>";
    }

    // Data elements keep their place and lose their content; the text comes back as one line.
    void cleaner()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The input has a line break after the declaration and the expected text has none, which
        // checks the single-line output.
        QCOMPARE(Helper::RemoveDataFieldsFromXml(kDecl + "\r\n" + in), kDecl + out);
    }

    void cleanerKeepsWhatDoesNotLoad()
    {
        QCOMPARE(Helper::RemoveDataFieldsFromXml("kein <xml"), QStringLiteral("kein <xml"));
        QCOMPARE(Helper::RemoveDataFieldsFromXml(QString()), QString());
    }

    void largeDocuments_data()
    {
        QTest::addColumn<bool>("formatted");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");

        const int deep = 100000;
        QString in = kDecl + "<vaqDaten>" + QString("<vaqData>g").repeated(deep) + QString("</vaqData>").repeated(deep)
                   + "</vaqDaten>";
        // Once its text is gone the innermost element is empty and closes itself. That leaves
        // 99,999 opening and 99,999 closing tags around one self-closing tag.
        QString out = kDecl + "<vaqDaten>" + QString("<vaqData_CLEARED>").repeated(deep - 1) + "<vaqData_CLEARED/>"
                    + QString("</vaqData_CLEARED>").repeated(deep - 1) + "</vaqDaten>";
        QTest::newRow("cleaner, 100,000 levels") << false << in << out;

        // The counterpart to depth: many siblings under one parent, with an untouched element
        // between each two cleared ones.
        const int wide = 20000;
        in = kDecl + "<vaqDaten><Params>" + QString("<vaqBlob>AAAA</vaqBlob><n>1</n>").repeated(wide)
           + "</Params></vaqDaten>";
        out = kDecl + "<vaqDaten><Params>" + QString("<vaqBlob_CLEARED/><n>1</n>").repeated(wide) + "</Params></vaqDaten>";
        QTest::newRow("cleaner, 20,000 data elements") << false << in << out;

        // Indented, the text grows with the square of the depth.
        const int levels = 3000;
        in = kDecl + QString("<a>").repeated(levels - 1) + "<a/>" + QString("</a>").repeated(levels - 1);
        // The expected text is built level by level: the declaration, 2,999 opening tags, one
        // self-closing tag and 2,999 closing tags make 6,000 lines. The innermost is indented by
        // 5,998 blanks, and the indentation alone comes to about 18 million characters.
        QStringList lines{kDecl};
        for (int d = 0; d < levels - 1; ++d)
            lines << QString(2 * d, ' ') + "<a>";
        lines << QString(2 * (levels - 1), ' ') + "<a/>";
        for (int d = levels - 2; d >= 0; --d)
            lines << QString(2 * d, ' ') + "</a>";
        QTest::newRow("formatted text, 3,000 levels") << true << in << crlf(lines);
    }

    // Nesting costs no stack: a thread with a small one writes the whole text.
    void largeDocuments()
    {
        QFETCH(bool, formatted);
        QFETCH(QString, in);
        QString result;
        // The lambda writes result through a reference. A true return means that the thread has
        // ended, so result is compared only after the writing is complete.
        QVERIFY(onSmallStack([&] {
            result = formatted ? Helper::MakeFormatedCommandString(in, ctXml) : Helper::RemoveDataFieldsFromXml(in);
        }));
        QTEST(result, "out");
    }
};

VAQ_TEST_MAIN(TestAppServerEnvelope)
#include "tst_appserverenvelope.moc"
