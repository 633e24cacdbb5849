// Times the table layer's bulk operations at 10,000 and 100,000 rows of 20 fields and prints
// the 100,000/10,000 ratio of each (a linear step gives about 10, n log n about 12; a
// quadratic one about 100) and the memory the 100,000 rows take.

#include "foundation/table/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Resident memory in KiB; -1 where the platform does not tell.
long residentKiB()
{
    // Linux keeps these figures in a text file under /proc; where it cannot be opened, the caller
    // gets -1 and leaves the memory figure out.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The label is six characters long, so mid(6) leaves the padded number and its unit.
        // "VmRSS:   51200 kB" becomes "51200 kB" after trimming, and the part before the blank
        // gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// 20 fields: 6 strings, 1 memo, 4 integers, 1 largeint, 4 floats, 1 boolean, 2 dates, 1 date-time.
void defineFields(Table &t)
{
    // The order of the addField calls is a contract with appendRows, which addresses fields by
    // position: 0-5 strings, 6 memo, 7-10 integers, 11 largeint, 12-15 floats, 16 boolean, 17-18
    // dates, 19 date-time. A field inserted in the middle shifts every index after it.
    for (int i = 1; i <= 6; ++i)
        t.addField(QStringLiteral("s%1").arg(i), FieldType::String, 30);
    t.addField(QStringLiteral("memo"), FieldType::Memo);
    for (int i = 1; i <= 4; ++i)
        t.addField(QStringLiteral("i%1").arg(i), FieldType::Integer);
    t.addField(QStringLiteral("big"), FieldType::Largeint);
    for (int i = 1; i <= 4; ++i)
        t.addField(QStringLiteral("f%1").arg(i), FieldType::Float);
    t.addField(QStringLiteral("b"), FieldType::Boolean);
    t.addField(QStringLiteral("d1"), FieldType::Date);
    t.addField(QStringLiteral("d2"), FieldType::Date);
    t.addField(QStringLiteral("ts"), FieldType::DateTime);
}

void appendRows(Table &t, int n)
{
    // The field pointers are fetched once, so the timed loop measures appending and not lookups.
    std::vector<TableField *> f;
    for (int i = 0; i < t.fieldCount(); ++i)
        f.push_back(t.fieldAt(i));
    const QDate base(2024, 1, 1);
    t.disableControls();
    for (int r = 0; r < n; ++r) {
        // 7919 is prime and divides none of the row counts used, so k takes each value from 0 to
        // n-1 exactly once; with n = 1000, rows 1 and 2 get 919 and 838. The product stays within
        // int up to about 271,000 rows.
        const int k = (r * 7919) % n; // scattered keys
        t.append();
        // Field i repeats after 1000 * (i + 1) keys, so s1 has up to 1,000 distinct texts and s6
        // up to 6,000.
        for (int i = 0; i < 6; ++i)
            f[size_t(i)]->setValue(QStringLiteral("Text %1-%2").arg(i).arg(k % (1000 * (i + 1))));
        f[6]->setValue(QStringLiteral("Zeile eins\r\nZeile zwei %1").arg(r));
        for (int i = 0; i < 4; ++i)
            f[size_t(7 + i)]->setValue(k % (100 + i * 1000));
        // Widened before multiplying: k = 99,999 gives 9,999,900,000, which does not fit an int.
        // As k is unique, so is this field.
        f[11]->setValue(qlonglong(k) * 100000);
        for (int i = 0; i < 4; ++i)
            f[size_t(12 + i)]->setValue(k * 0.25 + i);
        f[16]->setValue(k % 2 == 0);
        f[17]->setValue(base.addDays(k % 365));
        f[18]->setValue(base.addDays(r % 30));
        f[19]->setValue(QDateTime(base.addDays(k % 100), QTime(8, 0)));
        t.post();
    }
    t.enableControls();
}

struct Figures
{
    // Keyed by step name, so main can match the same step across runs; the map also makes the
    // printout alphabetical, not in order of execution.
    std::map<std::string, double> ms;
    long memoryKiB = -1;
};

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

Figures run(int n)
{
    Figures fig;
    const long before = residentKiB();
    auto t = std::make_unique<Table>();
    defineFields(*t);
    t->open();
    t->setChangeLogEnabled(true);
    fig.ms["append"] = timed([&] { appendRows(*t, n); });
    // Read before any other step runs, so sorting, filtering and the second table do not count
    // towards the memory of the rows.
    const long after = residentKiB();
    if (before >= 0 && after >= 0)
        fig.memoryKiB = after - before;
    t->checkPoint();

    fig.ms["sort s2;f1"] = timed([&] {
        t->setSortFields(QStringLiteral("s2;f1"));
        t->first();
    });
    t->setSortFields(QString());
    fig.ms["filter"] = timed([&] {
        // i1 is k % 100, so 21 to 99 pass that condition: 7,900 of 10,000 rows.
        t->setFilterText(QStringLiteral("i1 > 20 AND s3 <> 'Text 2-5'"));
        t->setFiltered(true);
        t->first();
    });
    t->setFiltered(false);
    // s6 alone is ambiguous, so big is searched with it. With 10,000 rows the last one has k =
    // 2081 and "Text 5-2081", a text that k = 8081 carries too; only big = 208,100,000 tells them
    // apart.
    fig.ms["locate (last row)"] = timed([&] {
        t->last();
        const QString key = t->field(QStringLiteral("s6"))->asString();
        const QVariant big = t->field(QStringLiteral("big"))->value();
        t->first();
        if (!t->locate(QStringLiteral("s6;big"), QVariantList{key, big}, LocateOption::CaseInsensitive))
            std::fprintf(stderr, "locate failed\n");
    });
    Table target;
    defineFields(target);
    target.open();
    fig.ms["load from table"] = timed([&] { target.loadFromTable(*t); });

    // The transaction is deliberately left open here, because the rollback step that follows needs
    // these edits of every row to undo.
    fig.ms["edits in a transaction"] = timed([&] {
        t->disableControls();
        t->startTransaction();
        t->first();
        while (!t->eof()) {
            t->edit();
            t->field(QStringLiteral("f1"))->setValue(1.0);
            t->field(QStringLiteral("s1"))->setValue(QStringLiteral("geändert"));
            t->post();
            t->next();
        }
        t->enableControls();
    });
    fig.ms["rollback"] = timed([&] { t->rollback(); });
    if (t->changeCount() != 0)
        std::fprintf(stderr, "rollback left %d changes\n", t->changeCount());
    return fig;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run(1000); // warm-up
    // Best of three, so that a busy machine does not distort the ratios.
    auto best = [](int n) {
        Figures result = run(n);
        for (int i = 0; i < 2; ++i) {
            const Figures again = run(n);
            // Each step takes its own minimum, so the figures of one result may stem from
            // different runs. memoryKiB is not merged and stays that of the first run.
            for (auto &[name, ms] : result.ms)
                ms = std::min(ms, again.ms.at(name));
        }
        return result;
    };
    const Figures small = best(10000);
    const Figures large = best(100000);

    std::printf("%-26s %12s %12s %8s\n", "step", "10,000 ms", "100,000 ms", "ratio");
    bool ok = true;
    for (const auto &[name, ms] : small.ms) {
        const double big = large.ms.at(name);
        const double ratio = ms > 0 ? big / ms : 0;
        // One step above the limit turns the verdict to NO for good, but the exit code stays 0. A
        // step going from 4 ms to 48 ms has ratio 12 and passes; 4 ms to 80 ms gives 20 and does
        // not.
        ok = ok && ratio <= 15;
        std::printf("%-26s %12.1f %12.1f %8.1f\n", name.c_str(), ms, big, ratio);
    }
    if (large.memoryKiB >= 0)
        std::printf("memory for 100,000 rows of 20 fields: %.1f MiB\n", large.memoryKiB / 1024.0);
    else
        std::printf("memory for 100,000 rows of 20 fields: not measured on this platform\n");
    std::printf("every ratio at most 15: %s\n", ok ? "yes" : "NO");
    return 0;
}
