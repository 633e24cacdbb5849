// Positions view: a picking document of 2,000 positions with 4,000 sub-positions on the test
// server (loopback). Times the view's show to its show finished (layouts, positions,
// sub-positions, expand and focus): the first open, a fresh open from the overview and a
// return from the detail view. Target: each under 1 s.

#include "VaqPositionenScreen.h"
#include "VaqTestMain.h"

#include "screens/views/TViewBelegDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kPositionen = 2000;
constexpr int kSubJePosition = 2;
constexpr int kKopf = 1990;

// Copies the row AVorlage of ATable AAnzahl times with the columns of AErsetzt replaced by
// SQL expressions of the row number i (a recursive count from 0).
bool kopieren(vaqtest::PositionenEnv &AEnv, const QString &ATable, const QString &AKey, int AVorlage, int AAnzahl,
              const QHash<QString, QString> &AErsetzt)
{
    QStringList spalten;
    for (const QVariantList &row : AEnv.server().query(QStringLiteral("PRAGMA table_info(%1)").arg(ATable)))
        spalten << AErsetzt.value(row.value(1).toString(), QStringLiteral("v.") + row.value(1).toString());
    AEnv.server().query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO %2 SELECT %3 FROM n, %2 v WHERE v.%4 = %5")
                            .arg(AAnzahl - 1)
                            .arg(ATable, spalten.join(u','), AKey)
                            .arg(AVorlage));
    return AEnv.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)).toInt() > AAnzahl;
}

bool belegAnlegen(vaqtest::PositionenEnv &AEnv)
{
    return kopieren(AEnv, QStringLiteral("dakopf"), QStringLiteral("dak_id"), 1002, 1,
                    {{QStringLiteral("dak_id"), QString::number(kKopf)},
                     {QStringLiteral("dak_gfnr"), QStringLiteral("'AB249990'")}})
           && kopieren(AEnv, QStringLiteral("dapos"), QStringLiteral("dap_id"), 10022, kPositionen,
                       {{QStringLiteral("dap_id"), QStringLiteral("900000 + i")},
                        {QStringLiteral("dap_dakid"), QString::number(kKopf)},
                        {QStringLiteral("dap_sort"), QStringLiteral("i + 1")},
                        {QStringLiteral("dap_faguid"), QStringLiteral("printf('{P%08d}', i)")}})
           && kopieren(AEnv, QStringLiteral("dapossub"), QStringLiteral("das_id"), 100221,
                       kPositionen * kSubJePosition,
                       {{QStringLiteral("das_id"), QStringLiteral("9000000 + i")},
                        {QStringLiteral("das_dapid"), QStringLiteral("900000 + i / %1").arg(kSubJePosition)},
                        {QStringLiteral("das_fsguid"), QStringLiteral("printf('{S%08d}', i)")}});
}

} // namespace

int main(int argc, char **argv)
{
    vaqtest::prepareEnvironment();
    QApplication app(argc, argv);
    vaqtest::prepareApplication();

    vaqtest::PositionenEnv env;
    if (!env.start() || !belegAnlegen(env)) {
        std::fprintf(stderr, "test server not ready: %s\n", qPrintable(env.server().errorString()));
        return 1;
    }
    vaqtest::PositionenScreen screen(env);
    QElapsedTimer timer;
    qint64 dauer = -1;
    screen.manager.OnDoViewShow = [&](TvaqTarnBaseView *AView) {
        if (qobject_cast<TViewBelegDetail *>(AView))
            timer.start();
    };
    auto finished = screen.manager.OnDoViewShowFinished;
    screen.manager.OnDoViewShowFinished = [&](TvaqTarnBaseView *AView) {
        if (qobject_cast<TViewBelegDetail *>(AView))
            dauer = timer.elapsed();
        finished(AView);
    };

    bool ok = true;
    const auto bericht = [&](const char *AWas, bool AGezeigt) {
        TViewBelegDetail *view = screen.view();
        ok = ok && AGezeigt && view && view->BelegModel()->memDaPos->recordCount() == kPositionen
             && view->BelegModel()->memDaPosSub->recordCount() == kPositionen * kSubJePosition && dauer < 1000;
        std::printf("%-28s %6lld ms  (%d positions, %d sub-positions)\n", AWas, static_cast<long long>(dauer),
                    view ? view->BelegModel()->memDaPos->recordCount() : 0,
                    view ? view->BelegModel()->memDaPosSub->recordCount() : 0);
        dauer = -1;
    };
    bericht("first open", screen.open(kKopf));
    bool back = screen.back();
    bericht("open from the overview", back && screen.open(kKopf));
    TViewBelegDetail *view = screen.view();
    const bool detail = view && screen.navigate([&] { view->actPosBearbeiten->trigger(); });
    bericht("return from the detail view", detail && screen.back());
    std::printf("target under 1000 ms: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 2;
}
