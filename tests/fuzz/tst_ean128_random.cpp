#include "VaqTestMain.h"

#include "Ean128Exercise.h"
#include "RandomInputs.h"

// Runs the barcode decoder on seeded random and mutated scans; a bounded
// stand-in for the libFuzzer target where clang is not the compiler.
class TestEan128Random : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomScans();
};

void TestEan128Random::randomScans()
{
    const QStringList seeds = {
        QStringLiteral("0104012345678901"),
        QStringLiteral("01040123456789011524123110ABC123"),
        QStringLiteral("0104012345678901310300125015240101"),
        QStringLiteral("95000012341012345"),
        QStringLiteral("9600000042"),
        QStringLiteral("1000004711"),
        QStringLiteral("102147483647"),
        QStringLiteral("2123456012505"),
        QStringLiteral("0104012345678901112401011724123113240101122401013602001234"),
        QStringLiteral("10ABCDEFGHIJ0123456789"),
        QString(),
    };
    const QStringList elements = {
        QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
        QStringLiteral("13"), QStringLiteral("15"), QStringLiteral("17"), QStringLiteral("31"),
        QStringLiteral("3103"), QStringLiteral("36"), QStringLiteral("95"), QStringLiteral("96"),
        QStringLiteral("99"), QStringLiteral("21"),
    };
    // Mostly digits, with the characters a scanner or a wrong keyboard layout may type.
    const QString alphabet = QStringLiteral("01234567890123456789012345678901234567899ABCXYZaz +-.,#%\x1d\t")
        + QChar(0) + QChar(0x00e4) + QChar(0x0663) + QChar(0xff11) + QChar(0xd800) + QChar(0xfffd);

    const QString failure = fuzzsupport::firstFailure<QString>(seeds, elements, alphabet,
                                                               fuzzsupport::iterations(300000), 20240611u, 40,
                                                               &ean128fuzz::exercise);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

VAQ_TEST_MAIN(TestEan128Random)
#include "tst_ean128_random.moc"
