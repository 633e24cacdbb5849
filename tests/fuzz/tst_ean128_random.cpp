#include "VaqTestMain.h"

#include "Ean128Exercise.h"

#include <random>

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

    const int iterations = qEnvironmentVariableIsSet("VAQ_FUZZ_ITERATIONS")
        ? qEnvironmentVariableIntValue("VAQ_FUZZ_ITERATIONS")
        : 300000;
    std::mt19937 random(20240611u);
    auto below = [&random](qsizetype n) { return qsizetype(random() % quint32(n)); };
    auto anyChar = [&] { return alphabet.at(below(alphabet.size())); };

    for (int i = 0; i < iterations; ++i) {
        QString scan;
        if (i % 8 == 0) {
            const qsizetype length = below(41);
            for (qsizetype k = 0; k < length; ++k)
                scan += anyChar();
        } else {
            scan = seeds.at(below(seeds.size()));
            const int mutations = 1 + int(below(4));
            for (int m = 0; m < mutations; ++m) {
                const qsizetype at = below(scan.size() + 1);
                switch (below(6)) {
                case 0: scan.insert(at, anyChar()); break;
                case 1: if (at < scan.size()) scan[at] = anyChar(); break;
                case 2: scan.remove(at, 1 + below(3)); break;
                case 3: scan.truncate(at); break;
                case 4: scan.insert(at, elements.at(below(elements.size()))); break;
                default: scan += seeds.at(below(seeds.size())); break;
                }
            }
        }
        const QString broken = ean128fuzz::exercise(scan);
        if (!broken.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 for scan \"%2\" (iteration %3)")
                                 .arg(broken, scan, QString::number(i))));
    }
}

VAQ_TEST_MAIN(TestEan128Random)
#include "tst_ean128_random.moc"
