#include "VaqTestMain.h"

#include "foundation/barcode/TvaqEAN128.h"

namespace {

const QString kEan = QStringLiteral("0104012345678901"); // GTIN element, EAN 4012345678901
const QString kNotDecoded = QStringLiteral("Barcode konnte nicht decodiert werden");

QString numberError(const QString &text)
{
    return QStringLiteral("'%1' ist keine gültige Zahl").arg(text);
}

QString dateError(const QString &text)
{
    return QStringLiteral("'%1' ist kein gültiges Datum").arg(text);
}

} // namespace

class TestEan128 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void elementString_data();
    void elementString();
    void weightCode_data();
    void weightCode();
    void quantity_data();
    void quantity();
    void storageLabels_data();
    void storageLabels();
    void receiptOrEan_data();
    void receiptOrEan();
    void multi_data();
    void multi();
};

void TestEan128::elementString_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<int>("expect");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("ean");
    QTest::addColumn<QDate>("mhd");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("info");

    const QDate none;
    const QString batch20 = QStringLiteral("ABCDEFGHIJ0123456789");
    const QString batch21 = batch20 + QStringLiteral("X");

    // GTIN, dates, batches
    QTest::newRow("gtin drops leading 0") << kEan << int(eeEan) << true << "4012345678901" << none << "" << 0.0 << "" << "" << "";
    QTest::newRow("gtin keeps 14 digits") << "0112345678901231" << int(eeEan) << true << "12345678901231" << none << "" << 0.0 << "" << "" << "";
    QTest::newRow("gtin best-before batch") << kEan + "1524123110ABC123" << int(eeEan) << true << "4012345678901" << QDate(2024, 12, 31) << "ABC123" << 0.0 << "" << "" << "";
    QTest::newRow("unused dates skipped") << kEan + "11240101" + "12AB01CD" + "13991231" + "17251231" + "10XYZ" << int(eeEan) << true << "4012345678901" << none << "XYZ" << 0.0 << "" << "" << "";
    QTest::newRow("leap day") << "15240229" << int(eeUnknowen) << true << "" << QDate(2024, 2, 29) << "" << 0.0 << "" << "" << "";
    QTest::newRow("batch of 20") << "10" + batch20 << int(eeCharge) << true << "" << none << batch20 << 0.0 << "" << "" << "";
    QTest::newRow("batch of 21 left undecoded") << "10" + batch21 << int(eeCharge) << true << "" << none << "" << 0.0 << "" << "10" + batch21 << "";
    QTest::newRow("long batch after gtin") << kEan + "10" + batch21 << int(eeEan) << true << "4012345678901" << none << "" << 0.0 << "" << "10" + batch21 << "";
    QTest::newRow("empty batch") << kEan + "10" << int(eeEan) << true << "4012345678901" << none << "" << 0.0 << "" << "" << "";
    QTest::newRow("batch ends decoding") << kEan + "10AB15241231" << int(eeEan) << true << "4012345678901" << none << "AB15241231" << 0.0 << "" << "" << "";
    QTest::newRow("unknown element stops") << kEan + "21SERIAL" << int(eeEan) << true << "4012345678901" << none << "" << 0.0 << "" << "21SERIAL" << "";
    QTest::newRow("custom start stops at once") << "99ABC" << int(eeCustom) << true << "" << none << "" << 0.0 << "" << "99ABC" << "";
    QTest::newRow("empty scan, nothing expected") << "" << int(eeUnknowen) << true << "" << none << "" << 0.0 << "" << "" << "";
    QTest::newRow("single character") << "0" << int(eeUnknowen) << true << "" << none << "" << 0.0 << "" << "0" << "";

    // Weights
    QTest::newRow("weight and date") << kEan + "310300125015240101" << int(eeEan) << true << "4012345678901" << QDate(2024, 1, 1) << "" << 1.25 << "" << "" << "";
    QTest::newRow("weight no decimals") << "3100000042" << int(eeUnknowen) << true << "" << none << "" << 42.0 << "" << "" << "";
    QTest::newRow("weight other group") << "3602001234" << int(eeUnknowen) << true << "" << none << "" << 12.34 << "" << "" << "";
    QTest::newRow("weight not 0 after group: none, continues") << kEan + "3112001250" + "10AB" << int(eeEan) << true << "4012345678901" << none << "AB" << 0.0 << "" << "" << "";
    QTest::newRow("weight with letter") << kEan + "31030012X0" << int(eeEan) << false << "4012345678901" << none << "" << 0.0 << "" << "31030012X0" << numberError("0012X0");
    QTest::newRow("weight decimals letter") << "310X001250" << int(eeUnknowen) << false << "" << none << "" << 0.0 << "" << "310X001250" << numberError("X");
    QTest::newRow("weight truncated") << kEan + "310300125" << int(eeEan) << false << "4012345678901" << none << "" << 0.0 << "" << "310300125" << numberError("00125");
    QTest::newRow("weight signed") << "3103+01250" << int(eeUnknowen) << false << "" << none << "" << 0.0 << "" << "3103+01250" << numberError("+01250");

    // Impossible or malformed dates keep what came before
    QTest::newRow("month 13") << kEan + "15241300" << int(eeEan) << false << "4012345678901" << none << "" << 0.0 << "" << "15241300" << dateError("241300");
    QTest::newRow("day 00") << "15240100" << int(eeUnknowen) << false << "" << none << "" << 0.0 << "" << "15240100" << dateError("240100");
    QTest::newRow("29 Feb of common year") << "15230229" << int(eeUnknowen) << false << "" << none << "" << 0.0 << "" << "15230229" << dateError("230229");
    QTest::newRow("date with letters") << "1524AB01" << int(eeUnknowen) << false << "" << none << "" << 0.0 << "" << "1524AB01" << dateError("24AB01");
    QTest::newRow("date truncated") << kEan + "1524" << int(eeEan) << false << "4012345678901" << none << "" << 0.0 << "" << "1524" << dateError("24");
    QTest::newRow("weight kept before bad date") << "310200012515991301" << int(eeUnknowen) << false << "" << none << "" << 1.25 << "" << "15991301" << dateError("991301");

    // Storage labels
    QTest::newRow("place then batch") << "95000012341012345" << int(eeLagerplatzId) << true << "" << none << "12345" << 0.0 << "00001234" << "" << "";
    QTest::newRow("place alone") << "95" << int(eeLagerplatzId) << true << "" << none << "" << 0.0 << "" << "" << "";
    QTest::newRow("place short") << "95123" << int(eeLagerplatzId) << true << "" << none << "" << 0.0 << "123" << "" << "";
    QTest::newRow("location") << "96ABCDEFGH" << int(eeLagerortId) << true << "" << none << "" << 0.0 << "ABCDEFGH" << "" << "";

    // Checks before any element is read
    QTest::newRow("wrong start") << kEan << int(eeLagerplatzId) << false << "" << none << "" << 0.0 << "" << "" << "Erkennungszeichen 95 unbekannt";
    QTest::newRow("empty, gtin expected") << "" << int(eeEan) << false << "" << none << "" << 0.0 << "" << "" << "Erkennungszeichen 01 unbekannt";
    QTest::newRow("gtin too short") << "01123" << int(eeEan) << false << "" << none << "" << 0.0 << "" << "" << "Mindestdatenlänge für 01 (14) ungültig!";
    QTest::newRow("batch too short") << "104711" << int(eeCharge) << false << "" << none << "" << 0.0 << "" << "" << "Mindestdatenlänge für 10 (10) ungültig!";
}

void TestEan128::elementString()
{
    QFETCH(QString, scan);
    QFETCH(int, expect);

    const auto r = TvaqEAN128::DecodeGS1_128(scan, TvaqEANErkennungszeigen(expect));
    QTEST(r.Success, "success");
    QTEST(r.EAN, "ean");
    QTEST(r.MHD.date(), "mhd");
    QTEST(r.Charge, "charge");
    QTEST(r.GewichtinKG, "weight");
    QTEST(r.vaqLagerplatzID, "id");
    QTEST(r.RestCode, "rest");
    QTEST(r.Info, "info");
    QCOMPARE(r.orgCode, scan);
}

void TestEan128::weightCode_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("artNr");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("info");

    const QString notThirteen = QStringLiteral("Barcode hat nicht 13 Stellen");
    QTest::newRow("example") << "2123456012505" << true << "212" << "3456" << 1.25 << "";
    QTest::newRow("check digit not tested") << "212345601250X" << true << "212" << "3456" << 1.25 << "";
    QTest::newRow("largest") << "2999999999999" << true << "299" << "9999" << 99.999 << "";
    QTest::newRow("zero") << "2000000000000" << true << "200" << "0000" << 0.0 << "";
    QTest::newRow("letter in weight") << "21234560A2505" << false << "212" << "3456" << 0.0 << numberError("0A250");
    QTest::newRow("sign in weight") << "2123456-12505" << false << "212" << "3456" << 0.0 << numberError("-1250");
    QTest::newRow("not starting with 2") << "1123456012505" << false << "" << "" << 0.0 << "Barcode ist kein VMN13! Muss mit \"2\" beginnen";
    QTest::newRow("12 characters") << "212345601250" << false << "" << "" << 0.0 << notThirteen;
    QTest::newRow("14 characters") << "21234560125050" << false << "" << "" << 0.0 << notThirteen;
    QTest::newRow("empty") << "" << false << "" << "" << 0.0 << notThirteen;
}

void TestEan128::weightCode()
{
    QFETCH(QString, scan);
    const auto r = TvaqEAN128::DecodeGS1_VMN13(scan);
    QTEST(r.Success, "success");
    QTEST(r.Prefix, "prefix");
    QTEST(r.ArtNr, "artNr");
    QTEST(r.Value, "value");
    QTEST(r.Info, "info");
    QVERIFY(r.orgCode.isEmpty());
}

void TestEan128::quantity_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("menge");

    const double unchanged = 7.5;
    QTest::newRow("weight code") << "2123456012505" << true << 1.25;
    QTest::newRow("weight code of zero") << "2000000000000" << true << 0.0;
    QTest::newRow("13 characters, no weight code") << "4012345678901" << false << unchanged;
    QTest::newRow("13 characters of a gtin element") << "0104012345678" << false << unchanged;
    QTest::newRow("weight code with letter") << "21234560A2505" << false << unchanged;
    QTest::newRow("gtin with weight") << kEan + "3103001250" << true << 1.25;
    QTest::newRow("gtin without weight") << kEan + "10AB" << false << unchanged;
    QTest::newRow("gtin with zero weight") << kEan + "3103000000" << false << unchanged;
    QTest::newRow("gtin with broken weight") << kEan + "3103001X50" << false << unchanged;
    QTest::newRow("weight without gtin") << "3103001250" << false << unchanged;
    QTest::newRow("empty") << "" << false << unchanged;
}

void TestEan128::quantity()
{
    QFETCH(QString, scan);
    double menge = 7.5;
    QTEST(TvaqEAN128::DecodeMengeFromBarcode(scan, menge), "found");
    QTEST(menge, "menge");
}

void TestEan128::storageLabels_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("value");

    QTest::newRow("place") << "place" << "9500001234" << true << "00001234";
    QTest::newRow("place from location label") << "place" << "9600001234" << false << "";
    QTest::newRow("location") << "location" << "9600001234" << true << "00001234";
    QTest::newRow("location empty") << "location" << "" << false << "";
    QTest::newRow("reference") << "reference" << "1000004711" << true << "00004711";
    QTest::newRow("reference first 10 characters") << "reference" << "10ABCDEFGHIJKL" << true << "ABCDEFGHIJ";
    QTest::newRow("reference from gtin") << "reference" << kEan + "104711" << false << "";
}

void TestEan128::storageLabels()
{
    QFETCH(QString, decoder);
    QFETCH(QString, scan);

    TvaqEAN128::TDecodeResult r;
    if (decoder == QLatin1String("place"))
        r = TvaqEAN128::DecodeLagerPlatzIDFromBarcode(scan);
    else if (decoder == QLatin1String("location"))
        r = TvaqEAN128::DecodeLagerOrtIDFromBarcode(scan);
    else
        r = TvaqEAN128::DecodeLagerzugangsreferenzFromBarcode(scan);
    QTEST(r.Success, "success");
    QTEST(r.Value, "value");
}

void TestEan128::receiptOrEan_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("lzrIdNr");
    QTest::addColumn<QString>("ean");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<double>("gewicht");
    QTest::addColumn<QDate>("mhd");
    QTest::addColumn<QString>("info");

    const QDate none;
    const QString noGtin = QStringLiteral("Erkennungszeichen 01 unbekannt");

    // Receipt references: a whole 32-bit integer without sign or blanks
    QTest::newRow("reference") << "1000004711" << true << 4711 << "" << "" << 0.0 << none << "";
    QTest::newRow("reference zero") << "1000000000" << true << 0 << "" << "" << 0.0 << none << "";
    QTest::newRow("reference largest") << "102147483647" << true << 2147483647 << "" << "" << 0.0 << none << "";
    QTest::newRow("reference beyond 32 bits") << "102147483648" << false << -1 << "" << "" << 0.0 << none << noGtin;
    QTest::newRow("reference with sign") << "10+000004711" << false << -1 << "" << "" << 0.0 << none << noGtin;
    QTest::newRow("reference negative") << "10-000004711" << false << -1 << "" << "" << 0.0 << none << noGtin;
    QTest::newRow("reference with blank") << "10 000004711" << false << -1 << "" << "" << 0.0 << none << noGtin;
    QTest::newRow("reference with letter") << "100000471A" << false << -1 << "" << "" << 0.0 << none << noGtin;
    QTest::newRow("reference too short") << "104711" << false << -1 << "" << "" << 0.0 << none << noGtin;
    QTest::newRow("reference batch too long") << "10" + QString(21, u'1') << false << -1 << "" << "" << 0.0 << none << noGtin;

    // GTIN element strings
    QTest::newRow("gtin") << kEan << true << -1 << "4012345678901" << "" << 0.0 << none << "";
    QTest::newRow("gtin all fields") << kEan + "31030012501524123110AB12" << true << -1 << "4012345678901" << "AB12" << 1.25 << QDate(2024, 12, 31) << "";
    QTest::newRow("gtin numeric batch") << kEan + "104711" << true << 4711 << "4012345678901" << "4711" << 0.0 << none << "";
    QTest::newRow("gtin batch beyond 32 bits") << kEan + "109999999999" << true << -1 << "4012345678901" << "9999999999" << 0.0 << none << "";
    QTest::newRow("gtin bad date") << kEan + "15241300" << false << -1 << "" << "" << 0.0 << none << dateError("241300");
    QTest::newRow("gtin too short") << "01123" << false << -1 << "" << "" << 0.0 << none << "Mindestdatenlänge für 01 (14) ungültig!";
    QTest::newRow("empty") << "" << false << -1 << "" << "" << 0.0 << none << noGtin;
}

void TestEan128::receiptOrEan()
{
    QFETCH(QString, scan);

    const auto r = TvaqEAN128::Decode128(scan);
    QTEST(r.Success, "success");
    QTEST(r.LzrIdNr, "lzrIdNr");
    QTEST(r.EAN, "ean");
    QTEST(r.Charge, "charge");
    QTEST(r.Gewicht, "gewicht");
    QTEST(r.MHD, "mhd");
    QTEST(r.Info, "info");

    const auto same = TvaqEAN128::Decode128LzrOrEan(scan);
    QCOMPARE(same.Success, r.Success);
    QCOMPARE(same.LzrIdNr, r.LzrIdNr);
    QCOMPARE(same.EAN, r.EAN);
    QCOMPARE(same.Info, r.Info);

    const auto asInteger = TvaqEAN128::DecodeLagerzugangsreferenzFromBarcodeAsInteger(scan);
    QCOMPARE(asInteger.Success, r.Success && r.EAN.isEmpty());
    QCOMPARE(asInteger.Value, asInteger.Success ? r.LzrIdNr : -1);
}

void TestEan128::multi_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("info");

    QTest::newRow("place") << "95000012341012345" << true << int(bdvLagerplatz) << "00001234" << "";
    QTest::newRow("place alone") << "95" << true << int(bdvLagerplatz) << "" << "";
    QTest::newRow("location") << "9600000042" << true << int(bdvLagerort) << "00000042" << "";
    QTest::newRow("reference") << "1000004711" << true << int(bdvLzrIdNr) << "4711" << "";
    QTest::newRow("reference zero") << "1000000000" << false << int(bdvNone) << "" << kNotDecoded;
    QTest::newRow("too short for reference") << "104711" << false << int(bdvNone) << "" << kNotDecoded;
    QTest::newRow("gtin") << kEan << true << int(bdvEan) << "4012345678901" << "";
    QTest::newRow("gtin with text batch") << kEan + "1012AB" << true << int(bdvEan) << "4012345678901" << "";
    QTest::newRow("gtin with numeric batch") << kEan + "104711" << true << int(bdvLzrIdNr) << "4711" << "";
    QTest::newRow("gtin with bad date") << kEan + "15241300" << false << int(bdvNone) << "" << kNotDecoded;
    QTest::newRow("plain ean") << "4012345678901" << false << int(bdvNone) << "" << kNotDecoded;
    QTest::newRow("empty") << "" << false << int(bdvNone) << "" << kNotDecoded;
}

void TestEan128::multi()
{
    QFETCH(QString, scan);
    const auto r = TvaqEAN128::Decode128Multi(scan);
    QTEST(r.Success, "success");
    QTEST(int(r.ValueType), "type");
    QTEST(r.Value, "value");
    QTEST(r.Info, "info");
}

VAQ_TEST_MAIN(TestEan128)
#include "tst_ean128.moc"
