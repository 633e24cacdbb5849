#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"

using Params = QList<QPair<QString, QString>>;
using F = TvaqAppServerFunctions;

// What the document commands of the test server refuse; their answers are checked through
// the documents model (tests/core).
class TestDocumentCommands : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;

    F::TvaqAppServerCmdResult ask(const QString &command, const Params &params, Table &table, const QString &mandant)
    {
        return vaqtest::askCommand(m_fixture.server(), 20, mandant, command, params, table);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("mandant");
        QTest::addColumn<QString>("text");
        QTest::newRow("statement after the restriction")
            << "DaKopfGet" << Params{{"DabId", "1"}, {"Restriction", "dak_datum <= '2024-05-04'; DELETE FROM dakopf"}}
            << "01" << "Restriction nicht zulässig: unerwartetes Zeichen \";\" an Position 26";
        QTest::newRow("column outside the head")
            << "DaKopfGet" << Params{{"DabId", "1"}, {"Restriction", "dab_mandant = '02'"}} << "01"
            << "Restriction nicht zulässig: unbekannte Spalte \"dab_mandant\" an Position 13";
        QTest::newRow("positions of another client")
            << "DaPosGet" << Params{{"DakId", "1001"}} << "02" << "Beleg 1001 nicht gefunden";
        QTest::newRow("info text of another client")
            << "DaKopfUpdate" << Params{{"DakId", "1001"}, {"dak_info3", "x"}} << "02" << "Beleg 1001 nicht gefunden";
        QTest::newRow("closing with an unknown kind")
            << "DaKopfUpdate" << Params{{"DakId", "1001"}, {"Import", "True"}, {"BelegArt", "3"}} << "01"
            << "Ungültiger Wert für BelegArt: 3";
        QTest::newRow("update without a form")
            << "DaKopfUpdate" << Params{{"DakId", "1001"}} << "01" << "Parameter dak_info3 fehlt";
        QTest::newRow("position save with an unknown GUID")
            << "DaPosUpdate" << Params{{"dap_faguid", "{0}"}, {"dap_mengeks", "1"}} << "01" << "Position {0} nicht gefunden";
        QTest::newRow("position save of another client")
            << "DaPosUpdate" << Params{{"dap_faguid", "{A0000000-0000-4000-8000-000000010011}"}, {"dap_mengeks", "1"}}
            << "02" << "Position {A0000000-0000-4000-8000-000000010011} nicht gefunden";
        QTest::newRow("sub-position save without GUID")
            << "DaPosSubUpdate" << Params{{"das_mengeks", "1"}} << "01" << "Position  nicht gefunden";
        QTest::newRow("new position in another client's head")
            << "DaPosInsert" << Params{{"dap_dakid", "1001"}, {"dap_artnr", "4711"}} << "02" << "Beleg 1001 nicht gefunden";
        QTest::newRow("quantity that is no number")
            << "DaPosUpdate" << Params{{"dap_faguid", "{A0000000-0000-4000-8000-000000010011}"}, {"dap_mengeks", "1,5"}}
            << "01" << "Ungültiger Wert für dap_mengeks: 1,5";
        QTest::newRow("status without head") << "DaKopfGetStatus" << Params{} << "01" << "Parameter DakId fehlt";
        QTest::newRow("areas without type") << "DaBereicheGet" << Params{} << "01" << "Parameter BereichTyp fehlt";
    }
    void refused()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        QFETCH(QString, mandant);
        QFETCH(QString, text);
        Table table;
        const auto result = ask(command, params, table, mandant);
        QVERIFY(!result.FSuccess);
        QCOMPARE(result.FErrorCode, QStringLiteral("S02"));
        QCOMPARE(result.FErrorText, text);
        const auto head = m_fixture.server().query(
            QStringLiteral("SELECT dak_info3, dak_import FROM dakopf WHERE dak_id = 1001"));
        QCOMPARE(head.value(0), (QVariantList{"", "N"}));
        QCOMPARE(m_fixture.server().query(QStringLiteral("SELECT dap_mengeks FROM dapos WHERE dap_id = 10011")).value(0),
                 QVariantList{0.0});
    }

    // Another client's area lists no heads.
    void headsOfTheCallersClientOnly()
    {
        Table table;
        QVERIFY(ask(QStringLiteral("DaKopfGet"), {{"DabId", "1"}, {"Restriction", ""}}, table, QStringLiteral("02"))
                    .FSuccess);
        QCOMPARE(table.recordCount(), 0);
        QVERIFY(ask(QStringLiteral("DaKopfGet"), {{"DabId", "1"}, {"Restriction", ""}}, table, QStringLiteral("01"))
                    .FSuccess);
        QCOMPARE(table.recordCount(), 4);
    }
};

VAQ_TEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
