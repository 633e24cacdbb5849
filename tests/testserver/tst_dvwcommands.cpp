#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"

using Params = QList<QPair<QString, QString>>;
using F = TvaqAppServerFunctions;

// The document-file commands of the test server, asked by the client's own synchronous command.
class TestDvwCommands : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;

    F::TvaqAppServerCmdParams command(const QString &name, const Params &params)
    {
        return vaqtest::userCommand(m_fixture.server(), name, params);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }

    // The time stamp of the stored file only when the list asks for it.
    void listTimeStamp_data()
    {
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("asked") << "True" << true;
        QTest::newRow("not asked") << "False" << false;
    }
    void listTimeStamp()
    {
        QFETCH(QString, include);
        QFETCH(bool, stamped);
        Table table;
        const auto result = F::vaqAppServerCMDToDataSet(
            command("DvwGetDokList4GF", {{"GfKreis", "AB"}, {"GfNr", "BS240510"}, {"IncludeFileDateTime", include}}),
            &table);
        QVERIFY(result.FSuccess);
        QCOMPARE(table.recordCount(), 0); // the circle belongs to the number
        QVERIFY(F::vaqAppServerCMDToDataSet(
                    command("DvwGetDokList4GF", {{"GfKreis", "BS"}, {"GfNr", "BS240510"}, {"IncludeFileDateTime", include}}),
                    &table)
                    .FSuccess);
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fieldByName("dv_kz")->asString(), QStringLiteral("G"));
        QCOMPARE(table.fieldByName("FileTimeStamp")->isNull(), !stamped);
        QVERIFY(table.findField("dv_blob") == nullptr);
        QVERIFY(table.findField("LocalFileName") == nullptr);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Params>("params");
        const QString guid = QStringLiteral("{C0000000-0000-4000-8000-000000000001}");
        const Params upload{{"DvwFunktionKz", ""}, {"GfKreis", "RE"}, {"GfNr", "RE1"}, {"ArtNr", ""}};
        QTest::newRow("unknown file") << "DvwGetDokument" << Params{{"Guid", "{unbekannt}"}, {"DokTyp", "BASE64STREAM"}};
        QTest::newRow("unknown transport") << "DvwGetDokument" << Params{{"Guid", guid}, {"DokTyp", "LINK"}};
        QTest::newRow("no name") << "DvwAddDokument" << upload + Params{{"FileName", ""}, {"Blob", "eA=="}};
        QTest::newRow("no content") << "DvwAddDokument" << upload + Params{{"FileName", "a.txt"}, {"Blob", ""}};
        QTest::newRow("neither case nor article")
            << "DvwAddDokument" << Params{{"GfKreis", ""}, {"GfNr", ""}, {"ArtNr", ""}, {"FileName", "a.txt"}, {"Blob", "eA=="}};
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(Params, params);
        const int before = m_fixture.server().query(QStringLiteral("SELECT COUNT(*) FROM dokument")).value(0).value(0).toInt();
        const auto result = F::vaqAppServerCMD(command(name, params));
        QVERIFY(!result.FSuccess);
        QCOMPARE(result.FErrorCode, QStringLiteral("S02"));
        QCOMPARE(m_fixture.server().query(QStringLiteral("SELECT COUNT(*) FROM dokument")).value(0).value(0).toInt(), before);
    }
};

VAQ_TEST_MAIN(TestDvwCommands)

#include "tst_dvwcommands.moc"
