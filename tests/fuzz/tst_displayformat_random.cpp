#include "VaqTestMain.h"

#include "DisplayFormatExercise.h"
#include "RandomInputs.h"

// The display-format interpreter on seeded random and mutated formats and arguments.
class TestDisplayFormatRandom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomFormats()
    {
        const QByteArray alphabet = QByteArrayLiteral("%*:-.0123456789dsuxfnegDSUXFNEG#,;E+'\" \nilfs\xc3\xa4");
        const QString failure = fuzzsupport::firstFailure<QByteArray>(
            fuzzsupport::corpus(QStringLiteral("displayformat")),
            fuzzsupport::dictionary(QStringLiteral("displayformat")), alphabet, fuzzsupport::iterations(100000),
            20240614u, 60, &displayformatfuzz::exercise);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

VAQ_TEST_MAIN(TestDisplayFormatRandom)
#include "tst_displayformat_random.moc"
