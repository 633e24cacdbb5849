#include "VaqTestMain.h"

#include "AnswerExercise.h"
#include "RandomInputs.h"

// The answer check and the answer-table read on seeded random and mutated answers.
class TestAnswerRandom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomAnswers()
    {
        const QByteArray alphabet = QByteArrayLiteral("<>/=\"' &;#?!-[]:x0123456789.ETaZ\r\n\t\xc3\xa4\xff") + '\0';
        const QString failure = fuzzsupport::firstFailure<QByteArray>(
            fuzzsupport::corpus(QStringLiteral("answer")), fuzzsupport::dictionary(QStringLiteral("answer")),
            alphabet, fuzzsupport::iterations(50000), 20240612u, 200,
            [](const QByteArray &answer) { return answerfuzz::exercise(QString::fromUtf8(answer)); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

VAQ_TEST_MAIN(TestAnswerRandom)
#include "tst_answer_random.moc"
