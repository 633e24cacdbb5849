#include "VaqTestMain.h"

#include "foundation/util/DisplayFormat.h"
#include "foundation/util/TvaqTypUmwandlungFunction.h"

#include <limits>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void floatMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const QString edit = QStringLiteral(",0.00;- ,0.00");
        QTest::newRow("edit positive") << edit << 1234.5 << "1.234,50";
        QTest::newRow("edit negative") << edit << -1234.5 << "- 1.234,50";
        QTest::newRow("edit zero") << edit << 0.0 << "0,00";
        QTest::newRow("edit millions") << edit << 1234567.891 << "1.234.567,89";
        QTest::newRow("edit rounds half up") << edit << 0.125 << "0,13";
        QTest::newRow("edit binary below half") << edit << 2.675 << "2,67";
        QTest::newRow("edit negative rounds to zero") << edit << -0.001 << "0,00";
        QTest::newRow("edit carry") << edit << 999.999 << "1.000,00";
        // masks made for quantities
        QTest::newRow("quantity 3") << F::MakeNumericFormat(3, true) << 1234.5 << "1.234,500";
        QTest::newRow("quantity 0") << F::MakeNumericFormat(0, true) << 1234.5 << "1.235";
        QTest::newRow("quantity 2 negative") << F::MakeNumericFormat(2, true) << -1234.5 << "-1.234,50";
        QTest::newRow("quantity 0 small") << F::MakeNumericFormat(0, true) << 12.0 << "12";
        QTest::newRow("no grouping") << F::MakeNumericFormat(3, false) << 1234.5 << "1234,500";
        // server field formats
        QTest::newRow("hash grouping") << "#,##0.00" << 1234.5 << "1.234,50";
        QTest::newRow("hash small") << "#,##0.00" << 0.5 << "0,50";
        QTest::newRow("optional decimals") << "0.##" << 1.5 << "1,5";
        QTest::newRow("optional decimals gone") << "0.##" << 2.0 << "2";
        QTest::newRow("hash only") << "#.00" << 0.5 << ",50";
        QTest::newRow("literal suffix") << "0.0 \"kg\"" << 2.25 << "2,3 kg";
        QTest::newRow("percent literal") << "0%" << 12.0 << "12%";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        QTest::newRow("zero section") << "0.00;(0.00);\"-\"" << 0.0 << "-";
        QTest::newRow("negative section") << "0.00;(0.00);\"-\"" << -3.0 << "(3,00)";
        QTest::newRow("empty negative section") << "0.0;;\"null\"" << -3.0 << "-3,0";
        QTest::newRow("scientific") << "0.00E+00" << 12345.0 << "1,23E+04";
        QTest::newRow("scientific small") << "0.0E-0" << 0.00012 << "1,2E-4";
        QTest::newRow("empty mask") << "" << 1.5 << "1,5";
    }
    void floatMask()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DisplayFormat::formatFloat(mask, value), text);
    }

    void makeNumericFormat_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("mask");
        QTest::newRow("2 grouped") << 2 << true << ",0.00";
        QTest::newRow("3 plain") << 3 << false << "0.000";
        QTest::newRow("0 plain") << 0 << false << "0";
        QTest::newRow("0 grouped") << 0 << true << ",0";
        QTest::newRow("negative decimals") << -1 << true << ",0";
    }
    void makeNumericFormat()
    {
        QFETCH(int, decimals);
        QFETCH(bool, grouped);
        QFETCH(QString, mask);
        QCOMPARE(F::MakeNumericFormat(decimals, grouped), mask);
    }

    void formatText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("text");
        QTest::newRow("saved quantity") << "Position mit Menge %*.*n gespeichert" << QVariantList{8, 3, 1234.5}
                                        << "Position mit Menge 1.234,500 gespeichert";
        QTest::newRow("width pads") << "%*.*n|" << QVariantList{8, 2, 5.0} << "    5,00|";
        QTest::newRow("article quantity") << "VK-Menge %8.*f<br>" << QVariantList{2, 12.345}
                                          << "VK-Menge    12,35<br>";
        QTest::newRow("no grouping in f") << "%8.*f" << QVariantList{0, 12345.6} << "   12346";
        QTest::newRow("two units") << "Bestellt: %8.*f %s / %8.*f %s"
                                   << QVariantList{3, 10.0, QStringLiteral("STK"), 3, 2.5, QStringLiteral("KAR")}
                                   << "Bestellt:   10,000 STK /    2,500 KAR";
        QTest::newRow("fixed two") << "%s / %8.2f" << QVariantList{QStringLiteral("A"), -1.125}
                                   << "A /    -1,13";
        QTest::newRow("n default") << "Bestand: %n / MengeVorschlag: %n" << QVariantList{1234.5, 0.0}
                                   << "Bestand: 1.234,50 / MengeVorschlag: 0,00";
        QTest::newRow("n negative") << "%n" << QVariantList{-1234567.125} << "-1.234.567,13";
        QTest::newRow("d and s") << "Bereite Datei %d von %d vor" << QVariantList{1, 3} << "Bereite Datei 1 von 3 vor";
        QTest::newRow("d precision") << "%.3d|%-4d|" << QVariantList{7, -5} << "007|-5  |";
        QTest::newRow("percent") << "100%% %s" << QVariantList{QStringLiteral("x")} << "100% x";
        QTest::newRow("index") << "%1:s %0:s" << QVariantList{QStringLiteral("a"), QStringLiteral("b")} << "b a";
        QTest::newRow("hex") << "%x" << QVariantList{255} << "FF";
        QTest::newRow("missing argument kept") << "%s and %d" << QVariantList{QStringLiteral("x")} << "x and %d";
        QTest::newRow("wrong type kept") << "%d" << QVariantList{QStringLiteral("abc")} << "%d";
        QTest::newRow("unknown type kept") << "%q" << QVariantList{1} << "%q";
        QTest::newRow("trailing percent") << "50%" << QVariantList{} << "50%";
        QTest::newRow("scientific") << "%.3e" << QVariantList{12345.0} << "1,23E+004";
        // Numbers taken through "*" are bounded as written ones are.
        QTest::newRow("negative index kept") << "%*:s|%s" << QVariantList{-1, QStringLiteral("x")} << "%*:s|x";
        QTest::newRow("negative width left-justifies") << "%*d|%-*d|" << QVariantList{-4, 7, -3, 8} << "7   |8  |";
        QTest::newRow("negative precision means none") << "%.*f|%.*s" << QVariantList{-3, 1.5, -1, QStringLiteral("abc")}
                                                       << "1,50|abc";
        QTest::newRow("huge width clamped") << "%*d" << QVariantList{std::numeric_limits<int>::max(), 1}
                                            << QString(99999, QLatin1Char(' ')) + QLatin1Char('1');
        QTest::newRow("huge precision clamped") << "%.*d" << QVariantList{std::numeric_limits<int>::max(), 1}
                                                << QString(99999, QLatin1Char('0')) + QLatin1Char('1');
        QTest::newRow("lowest long long") << "%d" << QVariantList{std::numeric_limits<qlonglong>::min()}
                                          << "-9223372036854775808";
    }
    void formatText()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, args);
        QFETCH(QString, text);
        QCOMPARE(DisplayFormat::format(format, args), text);
    }

    void otherSeparators()
    {
        const DisplaySeparators english{QLatin1Char('.'), QLatin1Char(',')};
        QCOMPARE(DisplayFormat::formatFloat(QStringLiteral(",0.00"), 1234.5, english), QStringLiteral("1,234.50"));
        QCOMPARE(DisplayFormat::format(QStringLiteral("%n"), {1234.5}, english), QStringLiteral("1,234.50"));
    }

private:
    using F = TvaqTypUmwandlungFunction;
};

VAQ_TEST_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
