// Answer-table read: builds an answer of 100,000 rows by 20 mixed columns,
// then times a bare pugixml parse of the same bytes (the floor) and the read
// into a table (answer check, parse and fill) as the program runs it, on the
// threads of the global pool, and on one thread for comparison. The table's
// destruction afterwards is timed apart. Target:
// read / parse <= 2.5, both when the date-times repeat and when every one is
// distinct (run it with TZ unset for the usual desktop case).

#include "appserver/TvaqAppServerHelper.h"
#include "os/VaqPlatform.h"
#include "table/Table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <pugixml.hpp>

#include <cstdio>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 10;

struct Column
{
    const char *name;
    const char *type;
    int size;
};

const Column kColumns[] = {
    {"dak_idnr", "Integer", 0},        {"dak_belegnr", "String", 20},    {"dak_datum", "Date", 0},
    {"dak_erstellt", "DateTime", 0},   {"dap_pos", "Smallint", 0},       {"art_nr", "String", 30},
    {"art_bezeichnung", "WideString", 80}, {"art_ean", "String", 13},   {"dap_menge", "Float", 0},
    {"dap_mengeks", "Float", 0},       {"dap_preis", "Currency", 0},     {"dap_gewicht", "Float", 0},
    {"lag_platz", "String", 20},       {"lag_ort", "String", 20},        {"dap_charge", "String", 20},
    {"dap_gebucht", "Boolean", 0},     {"dap_guid", "String", 38},       {"dap_lfdnr", "Largeint", 0},
    {"dap_kommentar", "Memo", 0},      {"dap_status", "Integer", 0},
};

// Every row's date-time differs: 6 min 37.123 s apart, over more than a year and both
// offset changes, written with the server's offset.
QByteArray distinctDateTime(int r)
{
    const qint64 utc = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + qint64(r) * 397123;
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, 3600).toString(Qt::ISODateWithMs).toLatin1();
}

QByteArray buildAnswer(bool distinctDateTimes)
{
    QByteArray out;
    out.reserve(60 * 1024 * 1024);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<vaqDaten>\r\n  <Cmd>\r\n    <CmdName>DaPosGet</CmdName>\r\n"
           "  </Cmd>\r\n  <Result status=\"OK\">\r\n    <dataset>\r\n      <FieldDefs count=\"20\">\r\n";
    int nr = 1;
    for (const Column &c : kColumns) {
        out += "        <Field Nr=\"" + QByteArray::number(nr++) + "\" Name=\"" + c.name + "\" type=\"" + c.type + "\"";
        if (c.size)
            out += " size=\"" + QByteArray::number(c.size) + "\"";
        out += "/>\r\n";
    }
    out += "      </FieldDefs>\r\n      <data count=\"" + QByteArray::number(kRows) + "\">\r\n";
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray n = QByteArray::number(r);
        out += "        <row nr=\"" + n + "\">\r\n";
        auto v = [&](int k, const QByteArray &text) {
            out += "          <F" + QByteArray::number(k) + ">" + text + "</F" + QByteArray::number(k) + ">\r\n";
        };
        v(1, QByteArray::number(r / 10 + 1));
        v(2, "LS-2024-" + n);
        v(3, "2024-0" + QByteArray::number(r % 9 + 1) + "-1" + QByteArray::number(r % 10));
        v(4, distinctDateTimes ? distinctDateTime(r)
                               : "2024-03-05T14:" + QByteArray::number(10 + r % 50) + ":09.120+01:00");
        v(5, QByteArray::number(r % 100));
        v(6, "ART-" + QByteArray::number(r % 5000));
        v(7, "Schraube M" + QByteArray::number(r % 20) + " verzinkt &amp; geölt");
        v(8, "40" + QByteArray::number(1000000000 + r));
        v(9, QByteArray::number(r % 1000) + ".5");
        v(10, QByteArray::number(r % 37) + ".25");
        v(11, QByteArray::number(r % 500) + ".99");
        if (r % 3)
            v(12, "0.0" + QByteArray::number(r % 9 + 1));
        v(13, "A-" + QByteArray::number(r % 40) + "-" + QByteArray::number(r % 7));
        v(14, "Halle " + QByteArray::number(r % 3));
        if (r % 4 == 0)
            v(15, "CH" + n);
        v(16, r % 2 ? "True" : "False");
        v(17, "{6F9619FF-8B86-D011-B42D-00C04FC9" + QByteArray::number(100000 + r % 900000) + "}");
        v(18, QByteArray::number(9000000000LL + r));
        if (r % 5 == 0)
            v(19, "Kommentar zur Position " + n);
        v(20, QByteArray::number(r % 4));
        out += "        </row>\r\n";
    }
    out += "      </data>\r\n    </dataset>\r\n  </Result>\r\n</vaqDaten>\r\n";
    return out;
}

QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    const QRegularExpression re(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const auto m = re.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? QString::number(m.captured(1).toLongLong() / 1024) + QStringLiteral(" MB") : "n/a";
}

struct Figures
{
    double parse = 1e9;         // the bare parse
    double read = 1e9;          // the read on the pool's threads
    double readFree = 1e9;      // that read and the table's destruction afterwards
    double oneThread = 1e9;     // the read on one thread
    double oneThreadFree = 1e9; // that read and the table's destruction afterwards
};

double secondsSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

bool parseOnce(const QByteArray &bytes, double &best)
{
    QElapsedTimer timer;
    timer.start();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), std::size_t(bytes.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata_single))
        return false;
    best = std::min(best, secondsSince(timer));
    return true;
}

// One read into a fresh table with threadCount pool threads.
bool readOnce(const QString &text, int threadCount, double &best, double &bestWithFree)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threadCount);
    auto table = std::make_unique<Table>();
    QElapsedTimer timer;
    timer.start();
    if (!TvaqAppServerHelper::XMLToDataSet(text, table.get(), true) || table->recordCount() != kRows)
        return false;
    best = std::min(best, secondsSince(timer));
    table.reset();
    bestWithFree = std::min(bestWithFree, secondsSince(timer));
    return true;
}

// Best of kRounds; each round runs every measurement once, so that a slow spell
// of the machine meets all of them alike.
bool measure(const QByteArray &bytes, const QString &text, int poolThreads, Figures &f)
{
    for (int round = 0; round < kRounds; ++round) {
        if (!parseOnce(bytes, f.parse) || !readOnce(text, poolThreads, f.read, f.readFree)
            || !readOnce(text, 1, f.oneThread, f.oneThreadFree))
            return false;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const bool zoneGiven = qEnvironmentVariableIsSet("TZ");
    vaqPinLocalTimeZone(); // as the program does
#ifdef __GLIBC__
    // Freed memory stays with the process, so that rounds after the first run on
    // warm memory instead of timing the first touch of fresh pages.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_MAX, 0);
#endif
    QCoreApplication app(argc, argv);
    std::printf("TZ at start: %s\n", zoneGiven ? qPrintable(qEnvironmentVariable("TZ")) : "unset");
    for (const bool distinct : {false, true}) {
        const QByteArray bytes = buildAnswer(distinct);
        std::printf("\n%s date-times: answer %d rows x 20 columns, %.1f MB\n", distinct ? "distinct" : "repeated",
                    kRows, bytes.size() / 1048576.0);
        const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();
        const QString text = QString::fromUtf8(bytes);
        Figures f;
        if (!measure(bytes, text, poolThreads, f))
            return 1;
        std::printf("(a) pugixml parse:        %.3f s\n", f.parse);
        std::printf("(b) answer read to table: %.3f s, %.0f rows/s (%d threads)\n", f.read, kRows / f.read,
                    poolThreads);
        std::printf("ratio (b)/(a):            %.2f (target <= 2.5)\n", f.read / f.parse);
        std::printf("read on one thread:       %.3f s, ratio %.2f\n", f.oneThread, f.oneThread / f.parse);
        std::printf("with the table's destruction afterwards (not part of the read):\n");
        std::printf("  pool's threads:         %.3f s, ratio %.2f\n", f.readFree, f.readFree / f.parse);
        std::printf("  one thread:             %.3f s, ratio %.2f\n", f.oneThreadFree, f.oneThreadFree / f.parse);
    }
    std::printf("\npeak memory:              %s\n", qPrintable(peakMemory()));
    return 0;
}
