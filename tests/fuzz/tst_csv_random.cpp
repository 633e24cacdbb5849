#include "VaqTestMain.h"

#include "CsvExercise.h"
#include "RandomInputs.h"

// The CSV load on seeded random and mutated texts.
class TestCsvRandom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomTexts()
    {
        const QByteArray alphabet = QByteArrayLiteral(",\"\r\n 0123456789.-:TEe+/=aZ\xc3\xa4\xff") + '\0';
        const QString failure = fuzzsupport::firstFailure<QByteArray>(
            fuzzsupport::corpus(QStringLiteral("csv")), fuzzsupport::dictionary(QStringLiteral("csv")), alphabet,
            fuzzsupport::iterations(20000), 20240613u, 200,
            [](const QByteArray &text) { return csvfuzz::exercise(QString::fromUtf8(text)); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

VAQ_TEST_MAIN(TestCsvRandom)
#include "tst_csv_random.moc"
