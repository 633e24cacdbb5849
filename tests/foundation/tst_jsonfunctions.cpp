#include "VaqTestMain.h"

#include "foundation/util/TDateTime.h"
#include "foundation/util/TvaqJsonFunctions.h"

using J = TvaqJsonFunctions;
using vaqtest::useTimeZone;

class TestJsonFunctions : public QObject
{
    Q_OBJECT
    TvaqJson m_doc;

private Q_SLOTS:
    void initTestCase()
    {
        useTimeZone("Europe/Berlin");
        QVERIFY(J::ReadFromString(QStringLiteral(R"({
            "Result": {"errorCode": "C01", "count": 3, "ratio": 0.5, "ok": true, "none": null,
                       "Inner": {"deep": "yes"}, "list": [1, {"a": 1}]},
            "Status": "fine", "big": 12345678901, "when": "2024-07-01T06:00:00.000Z"
        })"), m_doc));
    }

    void pathReads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("top level") << "Status" << "fine";
        QTest::newRow("one level down") << "Result\\errorCode" << "C01";
        QTest::newRow("two levels down") << "Result\\Inner\\deep" << "yes";
        QTest::newRow("first part ignores case in the rest") << "Result\\result\\errorCode" << "C01";
        QTest::newRow("number as text") << "Result\\count" << "3";
        QTest::newRow("null counts as missing") << "Result\\none" << "def";
        QTest::newRow("missing member") << "Result\\nothing" << "def";
        QTest::newRow("missing object") << "Nothing\\errorCode" << "def";
        QTest::newRow("names are exact") << "status" << "def";
        QTest::newRow("through a non-object") << "Status\\x" << "def";
        QTest::newRow("trailing separator") << "Result\\" << "def";
    }
    void pathReads()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(J::ReadValueAsString(&m_doc, path, QStringLiteral("def")), text);
    }

    void typedReads()
    {
        QCOMPARE(J::ReadValueAsInteger(&m_doc, QStringLiteral("Result\\count"), -1), 3);
        QCOMPARE(J::ReadValueAsInteger(&m_doc, QStringLiteral("big"), -1), Q_INT64_C(12345678901));
        QCOMPARE(J::ReadValueAsInteger(&m_doc, QStringLiteral("Status"), -1), -1);
        QCOMPARE(J::ReadValueAsFloat(&m_doc, QStringLiteral("Result\\ratio"), -1), 0.5);
        QCOMPARE(J::ReadValueAsFloat(&m_doc, QStringLiteral("Result\\none"), -1), -1.0);
        QCOMPARE(J::ReadValueAsBoolean(&m_doc, QStringLiteral("Result\\ok"), false), true);
        QCOMPARE(J::ReadValueAsBoolean(&m_doc, QStringLiteral("Result\\count"), false), false);
        QCOMPARE(J::ReadValueAsDateTime(&m_doc, QStringLiteral("when"), -1),
                 DateTimeValue::encodeDateTime(2024, 7, 1, 8, 0, 0, 0));
        QCOMPARE(J::ReadValueAsDateTime(&m_doc, QStringLiteral("Status"), -1), -1.0);
        QCOMPARE(J::ReadValueAsString(nullptr, QStringLiteral("Status"), QStringLiteral("d")), QStringLiteral("d"));
    }

    void objectsAndArrays()
    {
        TvaqJson *result = nullptr;
        QVERIFY(J::GetObject(&m_doc, QStringLiteral("Result"), result));
        TvaqJson *list = nullptr;
        QVERIFY(J::GetArray(result, QStringLiteral("list"), list));
        QVERIFY(!J::GetArray(&m_doc, QStringLiteral("Status"), list));
        QVERIFY(list == nullptr);
        QVERIFY(J::GetArray(&m_doc, QStringLiteral("Result\\list"), list));
        TvaqJson *element = nullptr;
        QVERIFY(J::GetArrayObject(list, 1, element));
        QVERIFY(!J::GetArrayObject(list, 0, element));  // a number, no object
        QVERIFY(!J::GetArrayObject(list, 5, element));
        QVERIFY(!J::GetArrayObject(list, -1, element));
        QVERIFY(!J::GetObject(nullptr, QStringLiteral("Result"), result));
    }

    void appendsKeepOrderAndDuplicates()
    {
        TvaqJson root = TvaqJson::object();
        TvaqJson *first = J::AddObject(&root, QStringLiteral("row"));
        TvaqJson *array = J::AddArray(&root, QStringLiteral("data"));
        TvaqJson *second = J::AddObject(&root, QStringLiteral("row"));
        // earlier pointers stay valid while the tree grows
        QVector<TvaqJson *> elements;
        for (int i = 0; i < 200; ++i) {
            elements << J::AddObjectToArray(array);
            J::AddObject(&root, QStringLiteral("filler%1").arg(i));
        }
        for (int i = 0; i < 200; ++i)
            J::WriteValueAsInteger(elements[i], QStringLiteral("n"), i);
        J::WriteValueAsString(first, QStringLiteral("v"), QStringLiteral("1"));
        J::WriteValueAsString(second, QStringLiteral("v"), QStringLiteral("2"));

        const QString text = J::ToJsonString(root);
        QVERIFY(text.startsWith(QStringLiteral(R"({"row":{"v":"1"},"data":[{"n":0},{"n":1},)")));
        QVERIFY(text.contains(QStringLiteral(R"({"n":199}],"row":{"v":"2"},"filler0":{})")));
        // look-ups find the first member of a name
        QCOMPARE(J::ReadValueAsString(&root, QStringLiteral("row\\v"), {}), QStringLiteral("1"));

        TvaqJson *found = nullptr;
        QVERIFY(J::GetArrayElseAdd(&root, QStringLiteral("data"), found));
        QCOMPARE(found, array);
        QVERIFY(!J::GetArrayElseAdd(&root, QStringLiteral("more"), found));
        QVERIFY(found && found->is_array());
        QVERIFY(J::GetArray(&root, QStringLiteral("more"), found));
    }

    void writersReplace()
    {
        TvaqJson obj = TvaqJson::object();
        J::WriteValueAsString(&obj, QStringLiteral("a"), QStringLiteral("x"));
        J::WriteValueAsInteger(&obj, QStringLiteral("b"), 5);
        J::WriteValueAsString(&obj, QStringLiteral("a"), QStringLiteral("y"));
        QCOMPARE(J::ToJsonString(obj), QStringLiteral(R"({"a":"y","b":5})"));
    }

    void writeNullDefaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("asNull");
        QTest::addColumn<QString>("json");
        QTest::newRow("empty string") << 0 << true << R"({"v":null})";
        QTest::newRow("empty string kept") << 0 << false << R"({"v":""})";
        QTest::newRow("integer 0") << 1 << true << R"({"v":null})";
        QTest::newRow("integer 0 kept") << 1 << false << R"({"v":0})";
        QTest::newRow("float 0") << 2 << true << R"({"v":null})";
        QTest::newRow("date 0") << 3 << true << R"({"v":null})";
        QTest::newRow("date 0 kept") << 3 << false << R"({"v":"1899-12-30"})";
        QTest::newRow("compact date 0") << 4 << true << R"({"v":null})";
        QTest::newRow("date-time 0") << 5 << true << R"({"v":null})";
        QTest::newRow("explicit null") << 6 << false << R"({"v":null})";
    }
    void writeNullDefaults()
    {
        QFETCH(int, kind);
        QFETCH(bool, asNull);
        QFETCH(QString, json);
        TvaqJson obj = TvaqJson::object();
        const QString v = QStringLiteral("v");
        switch (kind) {
        case 0: J::WriteValueAsString(&obj, v, QString(), asNull); break;
        case 1: J::WriteValueAsInteger(&obj, v, 0, asNull); break;
        case 2: J::WriteValueAsFloat(&obj, v, 0, asNull); break;
        case 3: J::WriteValueAsDate(&obj, v, 0, asNull); break;
        case 4: J::WriteValueAsDateIso(&obj, v, 0, asNull); break;
        case 5: J::WriteValueAsDateTime(&obj, v, 0, asNull); break;
        default: J::WriteValueAsNull(&obj, v); break;
        }
        QCOMPARE(J::ToJsonString(obj), json);
        if (kind == 0 && asNull)
            QCOMPARE(J::ReadValueAsString(&obj, v, QStringLiteral("def")), QStringLiteral("def"));
    }

    void dateValues()
    {
        TvaqJson obj = TvaqJson::object();
        const TDateTime summer = DateTimeValue::encodeDateTime(2024, 7, 1, 8, 30, 0, 250);
        const TDateTime winter = DateTimeValue::encodeDateTime(2024, 1, 1, 0, 30, 0, 0);
        J::WriteValueAsDateTime(&obj, QStringLiteral("s"), summer);
        J::WriteValueAsDateTime(&obj, QStringLiteral("w"), winter);
        J::WriteValueAsDate(&obj, QStringLiteral("d"), summer);
        J::WriteValueAsDateIso(&obj, QStringLiteral("i"), summer);
        // the written text is the same moment for any reader
        QCOMPARE(J::ToJsonString(obj), QStringLiteral(R"({"s":"2024-07-01T06:30:00.250Z","w":"2023-12-31T23:30:00.000Z",)"
                                                      R"("d":"2024-07-01","i":"20240701"})"));
        QCOMPARE(J::ReadValueAsDateTime(&obj, QStringLiteral("s"), 0), summer);
        QCOMPARE(J::ReadValueAsDateTime(&obj, QStringLiteral("w"), 0), winter);
    }

    void readFromStringRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("array") << "[1, 2]";
        QTest::newRow("number") << "3";
        QTest::newRow("broken") << "{\"a\": ";
        QTest::newRow("empty") << "";
    }
    void readFromStringRejects()
    {
        QFETCH(QString, text);
        TvaqJson target = TvaqJson::object();
        target["keep"] = 1;
        QVERIFY(!J::ReadFromString(text, target));
        QCOMPARE(J::ToJsonString(target), QStringLiteral(R"({"keep":1})"));
    }
};

VAQ_TEST_MAIN(TestJsonFunctions)
#include "tst_jsonfunctions.moc"
