#include "VaqTestMain.h"

#include "ReportSpy.h"
#include "foundation/table/TableTypes.h"
#include "foundation/types/EvaqFehler.h"
#include "foundation/util/VaqExceptionGuard.h"

#include <QtConcurrent>

#include <functional>
#include <stdexcept>

using vaqtest::ReportSpy;

Q_DECLARE_METATYPE(std::function<void()>)

class TestExceptionGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Our own step: the failure's text comes back, the reporter hears nothing. A caller's code:
    // the reporter hears it once, under the place that caught it.
    void caughtAndReported_data()
    {
        QTest::addColumn<std::function<void()>>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("own exception") << std::function<void()>([] { throw EvaqConfigFehler(QStringLiteral("Schlüssel fehlt")); })
                                       << QStringLiteral("Schlüssel fehlt");
        QTest::newRow("table error") << std::function<void()>([] { throw TableError(QStringLiteral("Feld 'a' fehlt")); })
                                     << QStringLiteral("Feld 'a' fehlt");
        QTest::newRow("standard exception") << std::function<void()>([] { throw std::out_of_range("Index 7"); })
                                            << QStringLiteral("Index 7");
        QTest::newRow("anything else") << std::function<void()>([] { throw 42; }) << QStringLiteral("unbekannter Fehler");
    }
    void caughtAndReported()
    {
        QFETCH(std::function<void()>, code);
        QFETCH(QString, text);
        ReportSpy spy;
        QString error;
        QVERIFY(!vaqTry(QStringLiteral("Schritt"), code, &error));
        QCOMPARE(error, text);
        QCOMPARE(spy.count(), 0);

        QVERIFY(!vaqGuard(QStringLiteral("Handler"), code));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.reports().first().where, QStringLiteral("Handler"));
        QCOMPARE(spy.reports().first().message, text);

        int runs = 0;
        QVERIFY(vaqGuard(QStringLiteral("Handler"), [&runs] { ++runs; }));
        QCOMPARE(runs, 1);
        QCOMPARE(spy.count(), 1);
    }

    // From another thread the report arrives on the main thread; a reporter that throws
    // itself is contained; the reporter installed before comes back.
    void reporterOnTheMainThread()
    {
        auto *spy = new ReportSpy;
        QtConcurrent::run([] {
            vaqGuarded(QStringLiteral("Arbeiter"), [] { throw std::runtime_error("im Pool"); })();
        }).waitForFinished();
        QCOMPARE(spy->count(), 0); // queued for the main thread
        QTRY_COMPARE(spy->count(), 1);
        QVERIFY(spy->reports().first().onMainThread);
        QCOMPARE(spy->lastMessage(), QStringLiteral("im Pool"));

        const VaqErrorReporter previous =
            vaqSetErrorReporter([](const QString &, const QString &) { throw std::runtime_error("Bericht kaputt"); });
        vaqReportError(QStringLiteral("Test"), QStringLiteral("eins"));
        vaqSetErrorReporter(previous);
        vaqReportError(QStringLiteral("Test"), QStringLiteral("zwei"));
        QCOMPARE(spy->lastMessage(), QStringLiteral("zwei"));
        delete spy;
        vaqReportError(QStringLiteral("Test"), QStringLiteral("nur ins Protokoll"));
    }
};

VAQ_TEST_MAIN(TestExceptionGuard)
#include "tst_exceptionguard.moc"
