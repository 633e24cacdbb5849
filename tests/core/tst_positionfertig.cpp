#include "VaqTestMain.h"

#include "core/models/TvaqTarnPositionFertig.h"

// The completion code of a saved row and the rounding of its entered quantity.
class TestPositionFertig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Kind and index together give the code, first rule first.
    void code_data()
    {
        QTest::addColumn<int>("spid");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("fertig");
        QTest::addColumn<bool>("erledigt");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("l");
        QTest::addColumn<QString>("code");
        const QString g = QStringLiteral("{A0000000-0000-4000-8000-000000010011}");
        // ordered 10, U = 10, L = 5
        QTest::newRow("11: within over-booking") << 0 << g << "" << false << 10.0 << 11.0 << 10 << 5 << "J";
        QTest::newRow("11.5: over-booked") << 0 << g << "" << false << 10.0 << 11.5 << 10 << 5 << "T";
        QTest::newRow("9.5: within under-booking") << 0 << g << "T" << false << 10.0 << 9.5 << 10 << 5 << "J";
        QTest::newRow("9.4: partial") << 0 << g << "" << false << 10.0 << 9.4 << 10 << 5 << "T";
        QTest::newRow("0: nothing") << 0 << g << "T" << false << 10.0 << 0.0 << 10 << 5 << "";
        QTest::newRow("U = 0: any over-booking complete") << 0 << g << "" << false << 10.0 << 20.0 << 0 << 5 << "J";
        QTest::newRow("U < 0: any over-booking partial") << 0 << g << "" << false << 10.0 << 10.01 << -1 << 5 << "T";
        QTest::newRow("U < 0: exact complete") << 0 << g << "" << false << 10.0 << 10.0 << -1 << 5 << "J";
        QTest::newRow("L = 0: no under-booking") << 0 << g << "" << false << 10.0 << 9.99 << 10 << 0 << "T";
        QTest::newRow("L < 0: no under-booking") << 0 << g << "" << false << 10.0 << 9.99 << 10 << -5 << "T";
        QTest::newRow("a = b = 0") << 0 << g << "" << false << 0.0 << 0.0 << 10 << 5 << "J";
        QTest::newRow("erledigt: 1 of 10") << 0 << g << "" << true << 10.0 << 1.0 << 10 << 5 << "J";
        QTest::newRow("erledigt: 0 of 10") << 0 << g << "" << true << 10.0 << 0.0 << 10 << 5 << "J";
        QTest::newRow("erledigt: over-booked") << 0 << g << "" << true << 10.0 << 50.0 << 10 << 5 << "J";
        QTest::newRow("split") << 10011 << g << "J" << true << 10.0 << 10.0 << 10 << 5 << "C";
        QTest::newRow("split without GUID") << 10011 << "" << "" << false << 10.0 << 0.0 << 10 << 5 << "C";
        QTest::newRow("no GUID") << 0 << "" << "J" << true << 10.0 << 10.0 << 10 << 5 << "N";
        QTest::newRow("stored, still N") << 0 << g << "N" << false << 10.0 << 10.0 << 10 << 5 << "N";
    }
    void code()
    {
        QFETCH(int, spid);
        QFETCH(QString, guid);
        QFETCH(QString, fertig);
        QFETCH(bool, erledigt);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, u);
        QFETCH(int, l);
        QFETCH(QString, code);
        const int art = PositionFertigArt(spid, guid, fertig);
        QCOMPARE(PositionFertigKz(PositionFertigIndex(a, b, art, erledigt, u, l)), code);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.346") << 2.346 << 2 << 2.35;
        QTest::newRow("2.344") << 2.344 << 2 << 2.34;
        QTest::newRow("2.345 half up") << 2.345 << 2 << 2.35;
        QTest::newRow("-2.345 half away") << -2.345 << 2 << -2.35;
        QTest::newRow("1.005") << 1.005 << 2 << 1.01;
        QTest::newRow("0.125 to 2") << 0.125 << 2 << 0.13;
        QTest::newRow("carry into the units") << 9.9995 << 3 << 10.0;
        QTest::newRow("no decimals") << 2.5 << 0 << 3.0;
        QTest::newRow("no decimals, negative") << -2.5 << 0 << -3.0;
        QTest::newRow("fewer digits than asked") << 1.5 << 3 << 1.5;
        QTest::newRow("small negative to zero") << -0.001 << 2 << 0.0;
        QTest::newRow("large") << 123456789.125 << 2 << 123456789.13;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        const double result = RoundHalfAwayFromZero(value, decimals);
        QCOMPARE(result, rounded);
        QVERIFY(!std::signbit(result) || result != 0);
    }
};

VAQ_TEST_MAIN(TestPositionFertig)
#include "tst_positionfertig.moc"
