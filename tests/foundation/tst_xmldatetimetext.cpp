#include "VaqTestMain.h"

#include "foundation/os/VaqPlatform.h"
#include "foundation/util/XmlDateTimeText.h"

#include <QFile>

#include <ctime>

namespace {

void useTimeZone(const char *zone)
{
    qputenv("TZ", zone);
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
}

} // namespace

class TestXmlDateTimeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { useTimeZone("Europe/Berlin"); }

    // The grammar, read alike from UTF-16 and UTF-8.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("parts"); // y, mo, d, h, mi, s, ms, zone?, offset
        using L = QList<int>;
        QTest::newRow("full") << "2024-03-05T14:07:09.120+01:00" << true << L{2024, 3, 5, 14, 7, 9, 120, 1, 3600};
        QTest::newRow("full Z") << "2024-03-05T14:07:09.120Z" << true << L{2024, 3, 5, 14, 7, 9, 120, 1, 0};
        QTest::newRow("full west") << "1999-12-31T23:59:58.007-09:30" << true
                                   << L{1999, 12, 31, 23, 59, 58, 7, 1, -34200};
        QTest::newRow("full, comma for dot") << "2024-03-05T14:07:09,120+01:00" << false << L{};
        QTest::newRow("full, letter in fraction") << "2024-03-05T14:07:09.1x0+01:00" << false << L{};
        QTest::newRow("full, offset colon missing") << "2024-03-05T14:07:09.120+01-00" << false << L{};
        QTest::newRow("full, letter for zone") << "2024-03-05T14:07:09.120X" << false << L{};
        QTest::newRow("full, blank for sign") << "2024-03-05T14:07:09.120 01:00" << false << L{};
        QTest::newRow("full, wide digit") << QString::fromUtf8("2024-03-05T14:07:09.12０Z") << false << L{};
        QTest::newRow("Z") << "2024-03-05T14:07:09Z" << true << L{2024, 3, 5, 14, 7, 9, 0, 1, 0};
        QTest::newRow("negative half hour") << "2024-01-15T10:00-03:30" << true
                                            << L{2024, 1, 15, 10, 0, 0, 0, 1, -12600};
        QTest::newRow("no zone") << "2024-03-05T14:00:00" << true << L{2024, 3, 5, 14, 0, 0, 0, 0, 0};
        QTest::newRow("date with zone") << "2024-03-05Z" << true << L{2024, 3, 5, 0, 0, 0, 0, 1, 0};
        QTest::newRow("blanks around") << " \t2024-03-05\r\n" << true << L{2024, 3, 5, 0, 0, 0, 0, 0, 0};
        QTest::newRow("one fraction digit") << "2024-03-05T14:00:00.5Z" << true << L{2024, 3, 5, 14, 0, 0, 500, 1, 0};
        QTest::newRow("long fraction cut") << "2024-03-05T14:00:00.98765Z" << true
                                           << L{2024, 3, 5, 14, 0, 0, 987, 1, 0};
        QTest::newRow("24 o'clock kept") << "2024-03-05T24:00:00Z" << true << L{2024, 3, 5, 24, 0, 0, 0, 1, 0};
        QTest::newRow("ranges unchecked") << "2024-13-45T99:99:99Z" << true << L{2024, 13, 45, 99, 99, 99, 0, 1, 0};
        QTest::newRow("hour only") << "2024-03-05T14Z" << false << L{};
        QTest::newRow("dot without digits") << "2024-03-05T14:00:00.Z" << false << L{};
        QTest::newRow("blank for T") << "2024-03-05 14:00:00" << false << L{};
        QTest::newRow("offset without colon") << "2024-03-05T14:00:00+0100" << false << L{};
        QTest::newRow("short offset") << "2024-03-05T14:00:00+1" << false << L{};
        QTest::newRow("two-digit year") << "24-03-05" << false << L{};
        QTest::newRow("trailing text") << "2024-03-05T14:00:00Zx" << false << L{};
        QTest::newRow("wide digits") << QString::fromUtf8("２０２４-03-05") << false << L{};
        QTest::newRow("no-break space") << QString::fromUtf8("\u00a02024-03-05") << false << L{};
        QTest::newRow("empty") << "" << false << L{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<int>, parts);
        XmlDateTimeParts wide;
        XmlDateTimeParts narrow;
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(XmlDateTimeText::parse(text, wide), ok);
        QCOMPARE(XmlDateTimeText::parse(utf8.constData(), std::size_t(utf8.size()), narrow), ok);
        if (!ok)
            return;
        for (const XmlDateTimeParts &p : {wide, narrow}) {
            const QList<int> got{p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec, int(p.hasZone),
                                 p.offsetSeconds};
            QCOMPARE(got, parts);
        }
    }

    // The cache gives what a local-time reading of the wall-clock time gives, every quarter
    // hour around offset changes (whole-hour and half-hour changes, half-hour offsets), and
    // outside the years of a 32-bit time_t.
    void localTimeMatchesQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from"); // UTC
        QTest::addColumn<int>("hours");
        const auto utc = [](int y, int mo, int d, int h) { return QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::UTC); };
        QTest::newRow("Berlin spring") << QByteArray("Europe/Berlin") << utc(2024, 3, 30, 22) << 8;
        QTest::newRow("Berlin autumn") << QByteArray("Europe/Berlin") << utc(2024, 10, 26, 22) << 8;
        QTest::newRow("Adelaide autumn") << QByteArray("Australia/Adelaide") << utc(2024, 4, 6, 12) << 8;
        QTest::newRow("Lord Howe spring") << QByteArray("Australia/Lord_Howe") << utc(2024, 10, 5, 12) << 8;
        QTest::newRow("New York spring") << QByteArray("America/New_York") << utc(2024, 3, 10, 4) << 6;
        QTest::newRow("Berlin 1960") << QByteArray("Europe/Berlin") << utc(1960, 7, 1, 0) << 3;
        QTest::newRow("Berlin 2040") << QByteArray("Europe/Berlin") << utc(2040, 3, 25, 0) << 3;
        QTest::newRow("UTC year end") << QByteArray("UTC") << utc(2023, 12, 31, 22) << 4;
    }
    void localTimeMatchesQt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        QFETCH(int, hours);
        useTimeZone(zone.constData());
        LocalTimeCache cache;
        for (int pass = 0; pass < 2; ++pass) { // the second pass reads from the cache
            for (qint64 step = 0; step <= hours * 4; ++step) {
                const qint64 utc = from.toMSecsSinceEpoch() + step * 900000 + (step % 3) * 1234;
                const QDateTime wall = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC).toLocalTime();
                const QDateTime expected(wall.date(), wall.time(), Qt::LocalTime);
                const QDateTime local = cache.fromUtc(utc);
                QCOMPARE(local.timeSpec(), Qt::LocalTime);
                QCOMPARE(local.date(), wall.date());
                QCOMPARE(local.time(), wall.time());
                QCOMPARE(local.isValid(), expected.isValid());
                QCOMPARE(local.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            }
        }
    }

    // Without TZ the system's zone is named in TZ once; no local time changes by that, and a
    // TZ that is set stays as it is.
    void pinnedSystemZone()
    {
#ifdef Q_OS_WIN
        QSKIP("the C library of Windows does not read a zone file per conversion");
#else
        if (!QFile::exists(QStringLiteral("/etc/localtime")))
            QSKIP("no system zone file");
        qunsetenv("TZ");
        tzset();
        // Wall-clock texts both ways, through the year.
        const auto localTimes = [] {
            QStringList out;
            for (int day = 0; day < 366; day += 7) {
                const QDateTime utc = QDateTime(QDate(2024, 1, 1).addDays(day), QTime(1, 30), Qt::UTC);
                out << utc.toLocalTime().toString(Qt::ISODate)
                    << QDateTime(utc.date(), utc.time(), Qt::LocalTime).toUTC().toString(Qt::ISODate);
            }
            return out;
        };
        const QStringList before = localTimes();
        QVERIFY(vaqPinLocalTimeZone());
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(localTimes(), before);
        QVERIFY(!vaqPinLocalTimeZone());
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
#endif
    }
};

VAQ_TEST_MAIN(TestXmlDateTimeText)
#include "tst_xmldatetimetext.moc"
