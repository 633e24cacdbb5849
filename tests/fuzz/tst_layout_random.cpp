#include "VaqTestMain.h"

#include "LayoutExercise.h"
#include "RandomInputs.h"

// The stored grid layout on seeded random and mutated streams.
class TestLayoutRandom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomStreams()
    {
        const QByteArray alphabet = QByteArrayLiteral("{}[]\":,-0123456789.truefalsn \n\\abcABC\xc3\xa4\xff") + '\0';
        const QString failure = fuzzsupport::firstFailure<QByteArray>(
            fuzzsupport::corpus(QStringLiteral("layout")), fuzzsupport::dictionary(QStringLiteral("layout")),
            alphabet, fuzzsupport::iterations(1000), 20240615u, 100, &layoutfuzz::exercise);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

VAQ_TEST_MAIN(TestLayoutRandom)
#include "tst_layout_random.moc"
