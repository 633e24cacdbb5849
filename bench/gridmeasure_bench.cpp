// Measuring the positions grid's texts: a picking document of 2,000 positions with 4,000
// sub-positions on the test server (loopback), first as copies of one position (as the
// positions benchmark sets it up), then another with every key text its own. Prints the
// grids' measuring time (wall clock and processor) of the open (every grid measuring of it),
// of a rebuild with unchanged texts, of a reset of the tables with unchanged texts, of one
// changed row and of a reopen, with the cells measured and the texts shaped.
// Targets: the first open's measuring under 50 ms, a rebuild with unchanged texts under 5 ms.

#include "VaqPositionenScreen.h"
#include "VaqTestMain.h"

#include "screens/views/TViewBelegDetail.h"
#include "table/Table.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridSizing.h"
#include "toolkit/grid/GridView.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kPositionen = 2000;
constexpr int kSubJePosition = 2;

// Copies the row AVorlage of ATable AAnzahl times with the columns of AErsetzt replaced by
// SQL expressions of the row number i (a recursive count from 0).
bool kopieren(vaqtest::PositionenEnv &AEnv, const QString &ATable, const QString &AKey, int AVorlage, int AAnzahl,
              const QHash<QString, QString> &AErsetzt)
{
    const qlonglong vorher = AEnv.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)).toLongLong();
    QStringList spalten;
    for (const QVariantList &row : AEnv.server().query(QStringLiteral("PRAGMA table_info(%1)").arg(ATable)))
        spalten << AErsetzt.value(row.value(1).toString(), QStringLiteral("v.") + row.value(1).toString());
    AEnv.server().query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO %2 SELECT %3 FROM n, %2 v WHERE v.%4 = %5")
                            .arg(AAnzahl - 1)
                            .arg(ATable, spalten.join(u','), AKey)
                            .arg(AVorlage));
    return AEnv.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)).toLongLong() == vorher + AAnzahl;
}

// A head with 2,000 positions and 4,000 sub-positions, ids from ABasis on; AEigene: every
// article number, quantity and batch its own, else copies of one position.
bool belegAnlegen(vaqtest::PositionenEnv &AEnv, int AKopf, int ABasis, bool AEigene)
{
    QHash<QString, QString> pos{{QStringLiteral("dap_id"), QStringLiteral("%1 + i").arg(ABasis)},
                                {QStringLiteral("dap_dakid"), QString::number(AKopf)},
                                {QStringLiteral("dap_sort"), QStringLiteral("i + 1")},
                                {QStringLiteral("dap_faguid"), QStringLiteral("printf('{P%1-%08d}', i)").arg(AKopf)}};
    QHash<QString, QString> sub{{QStringLiteral("das_id"), QStringLiteral("%1 * 10 + i").arg(ABasis)},
                                {QStringLiteral("das_dapid"), QStringLiteral("%1 + i / %2").arg(ABasis).arg(kSubJePosition)},
                                {QStringLiteral("das_fsguid"), QStringLiteral("printf('{S%1-%08d}', i)").arg(AKopf)}};
    if (AEigene) {
        pos.insert(QStringLiteral("dap_artnr"), QStringLiteral("printf('%d', 100000 + i * 37)"));
        pos.insert(QStringLiteral("dap_menge"), QStringLiteral("(i % 997) + (i % 4) * 0.25"));
        pos.insert(QStringLiteral("dap_mengeks"), QStringLiteral("i % 53"));
        sub.insert(QStringLiteral("das_artnr"), QStringLiteral("printf('%d', 100000 + (i / 2) * 37)"));
        sub.insert(QStringLiteral("das_bez2"), QStringLiteral("printf('Charge CH-%05d', i)"));
        sub.insert(QStringLiteral("das_menge"), QStringLiteral("(i % 499) + (i % 8) * 0.125"));
        sub.insert(QStringLiteral("das_mengeks"), QStringLiteral("i % 31"));
    }
    return kopieren(AEnv, QStringLiteral("dakopf"), QStringLiteral("dak_id"), 1002, 1,
                    {{QStringLiteral("dak_id"), QString::number(AKopf)},
                     {QStringLiteral("dak_gfnr"), QStringLiteral("'AB%1'").arg(AKopf)}})
           && kopieren(AEnv, QStringLiteral("dapos"), QStringLiteral("dap_id"), 10022, kPositionen, pos)
           && kopieren(AEnv, QStringLiteral("dapossub"), QStringLiteral("das_id"), 100221,
                       kPositionen * kSubJePosition, sub);
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Messung
{
    GridMeasuring start = GridSizing::measuring();
    void print(const char *AWas) const
    {
        const GridMeasuring now = GridSizing::measuring();
        std::printf("  %-38s measuring %7.2f ms (processor %7.2f ms), %2lld passes, %6lld cells, %6lld texts shaped\n",
                    AWas, ms(now.nanoseconds - start.nanoseconds), ms(now.cpuNanoseconds - start.cpuNanoseconds),
                    static_cast<long long>(now.passes - start.passes),
                    static_cast<long long>(now.measuredCells - start.measuredCells),
                    static_cast<long long>(now.shapedTexts - start.shapedTexts));
    }
    double msSince() const { return ms(GridSizing::measuring().nanoseconds - start.nanoseconds); }
};

} // namespace

int main(int argc, char **argv)
{
    vaqtest::prepareEnvironment();
    QApplication app(argc, argv);
    vaqtest::prepareApplication();

    vaqtest::PositionenEnv env;
    if (!env.start() || !belegAnlegen(env, 1990, 900000, false) || !belegAnlegen(env, 1991, 700000, true)) {
        std::fprintf(stderr, "test server not ready: %s\n", qPrintable(env.server().errorString()));
        return 1;
    }
    vaqtest::PositionenScreen screen(env);
    bool ok = true;
    bool first = true;
    for (const auto &[kopf, was] : {std::pair{1990, "copies of one position"}, std::pair{1991, "every key text its own"}}) {
        std::printf("%s (%d positions, %d sub-positions):\n", was, kPositionen, kPositionen * kSubJePosition);
        Messung open;
        const bool opened = screen.open(kopf);
        TViewBelegDetail *view = opened ? screen.view() : nullptr;
        if (!view || view->btvDaPos->gridModel()->sourceModel()->rowCount() != kPositionen) {
            std::fprintf(stderr, "document %d not shown\n", kopf);
            return 1;
        }
        open.print(first ? "first open (all its measuring)" : "opened after the other");
        const double openMs = open.msSince();

        // The same rows built again: a new order, grouping or a layout.
        Messung rebuild;
        QElapsedTimer t;
        t.start();
        view->btvDaPos->gridModel()->invalidate();
        const double rebuildAll = ms(t.nsecsElapsed());
        rebuild.print("rebuild with unchanged texts");
        std::printf("  %-38s %7.2f ms (model, view and measuring)\n", "  the whole rebuild", rebuildAll);
        const double rebuildMs = rebuild.msSince();

        // A reset of both tables with the same rows (as a reload with unchanged texts).
        Table *positionen = view->btvDaPos->table();
        Table *sub = view->btvDaPosSub->table();
        Messung reset;
        for (Table *table : {sub, positionen}) {
            table->disableControls();
            table->last();
            table->first();
            table->enableControls();
        }
        reset.print("both tables reset, texts unchanged");

        // One position changed in the grid's table (no save): a longer article number.
        Messung changed;
        positionen->disableEvents();
        positionen->first();
        positionen->edit();
        positionen->fieldByName(QStringLiteral("dap_artnr"))->setAsString(QStringLiteral("9999999999-XL"));
        positionen->post();
        positionen->enableEvents();
        changed.print("one position changed");

        Messung reopen;
        const bool again = screen.back() && screen.open(kopf);
        reopen.print("back to the overview, opened again");
        const bool met = (!first || openMs < 50) && rebuildMs < 5;
        ok = ok && again && met;
        std::printf("  targets (%srebuild < 5 ms): %s\n", first ? "first open < 50 ms, " : "", met ? "met" : "NOT met");
        if (!screen.back())
            return 1;
        first = false;
    }
    return ok ? 0 : 2;
}
