// Positions view: a picking document of 2,000 positions with 4,000 sub-positions on the test
// server (loopback). Per user step: its time, the commands the server got and the connections
// the client opened for them. The opens are timed from the view's show to its show finished
// (layouts, positions, sub-positions, expand and focus): the first open, a fresh open from the
// overview and a return from the detail view; target each under 1 s. Then, on a small
// document, a scan booked at once from its receipt and a typed quantity saved.
// Reads go over kept-alive connections: a reopen opens none. Every change has a connection of
// its own. The grids' measuring per step: its time, its passes over all rows (one per reopen),
// the cells measured and the texts shaped; the row layouts of the grids' fixed sides.

#include "VaqPositionenScreen.h"
#include "VaqTestMain.h"

#include "screens/views/TViewBelegDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/grid/GridFixedView.h"
#include "toolkit/grid/GridSizing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int kPositionen = 2000;
constexpr int kSubJePosition = 2;
constexpr int kKopf = 1990;
// The scan walk's document: 9002 without stock booking, the nuts' receipt 5008 booked at once.
constexpr int kKleinerKopf = 1009;
const QString cNuesse5008 = QStringLiteral("0104006381333948310000000510") + QStringLiteral("5008");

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

// Keys into whatever has the focus, as a keyboard-wedge scanner types them.
void tippen(const QString &AText, Qt::Key AEnde = Qt::Key_Return)
{
    for (const QChar c : AText)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), AEnde);
}

// The commands that change the server's rows among those the steps send.
bool aendert(const LoggedRequest &ARequest)
{
    if (ARequest.command == u"LbsAbgangListeGefall" || ARequest.command == u"LbsZugangListeGefall")
        return ARequest.params.text(QStringLiteral("Mode")) != u"Get";
    return ARequest.command.contains(QLatin1String("Update")) || ARequest.command.contains(QLatin1String("Insert"))
           || ARequest.command == u"MakeArtikelUmbuchung";
}

// What the server saw of one user step: the commands and the connections they came on.
// A row of the printout; more figures of a step go here as fields.
struct Schritt
{
    QString name;
    qint64 ms = -1;
    QStringList befehle;  // command names; "*" marks one that came on a new connection
    int neueVerbindungen = 0;
    int aenderungen = 0;
    bool aenderungenEinzeln = true;  // every change on a connection of its own, used by nothing else
    bool lesenGehalten = true;       // every read on a connection that was open before the step
    GridMeasuring messen;            // the grids' measuring during the step
    qint64 seitenLayouts = 0;        // row layouts by the grids' fixed sides
};

// Counts from start() on. The server numbers its connections in the order it accepts them, so
// a request on a number above the count at the start came on a connection opened in the step.
class Protokoll
{
public:
    explicit Protokoll(TestAppServer &AServer) : m_server(AServer) {}

    void start()
    {
        m_server.clearRequests();
        m_verbindungen = m_server.connectionCount();
        m_messen = GridSizing::measuring();
        m_seitenLayouts = GridFixedView::rowLayouts();
    }

    Schritt ende(const QString &AName, qint64 AMs)
    {
        Schritt s;
        s.name = AName;
        s.ms = AMs;
        s.neueVerbindungen = m_server.connectionCount() - m_verbindungen;
        const GridMeasuring messen = GridSizing::measuring();
        s.messen.nanoseconds = messen.nanoseconds - m_messen.nanoseconds;
        s.messen.measuredCells = messen.measuredCells - m_messen.measuredCells;
        s.messen.shapedTexts = messen.shapedTexts - m_messen.shapedTexts;
        s.messen.passes = messen.passes - m_messen.passes;
        s.seitenLayouts = GridFixedView::rowLayouts() - m_seitenLayouts;
        const QList<LoggedRequest> requests = m_server.requests();
        QHash<int, int> jeVerbindung;
        for (const LoggedRequest &r : requests)
            ++jeVerbindung[r.connection];
        for (const LoggedRequest &r : requests) {
            const bool neu = r.connection > m_verbindungen;
            s.befehle << r.command + (neu ? QStringLiteral("*") : QString());
            if (aendert(r)) {
                ++s.aenderungen;
                s.aenderungenEinzeln = s.aenderungenEinzeln && neu && jeVerbindung.value(r.connection) == 1;
            } else {
                s.lesenGehalten = s.lesenGehalten && !neu;
            }
        }
        return s;
    }

private:
    TestAppServer &m_server;
    int m_verbindungen = 0;
    GridMeasuring m_messen;
    qint64 m_seitenLayouts = 0;
};

void drucken(const Schritt &s)
{
    std::printf("%-30s %6lld ms  %2lld commands (%d changes), %d new connections: %s\n", qPrintable(s.name),
                static_cast<long long>(s.ms), static_cast<long long>(s.befehle.size()), s.aenderungen,
                s.neueVerbindungen, qPrintable(s.befehle.join(u' ')));
    std::printf("%-30s grid measuring %.1f ms (%lld passes, %lld cells measured, %lld texts shaped); fixed sides laid "
                "out %lld times\n",
                "", double(s.messen.nanoseconds) / 1e6, static_cast<long long>(s.messen.passes),
                static_cast<long long>(s.messen.measuredCells), static_cast<long long>(s.messen.shapedTexts),
                static_cast<long long>(s.seitenLayouts));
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
    Protokoll protokoll(env.server());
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
    // An open counts from the tap in the overview.
    screen.onOpening = [&] { protokoll.start(); };

    bool ok = true;
    bool gehalten = true;
    bool einzeln = true;
    const auto bericht = [&](const char *AWas, bool AGezeigt, int AZeilen) {
        TViewBelegDetail *view = screen.view();
        ok = ok && AGezeigt && view && view->BelegModel()->memDaPos->recordCount() == AZeilen && dauer < 1000;
        const Schritt s = protokoll.ende(QString::fromLatin1(AWas), dauer);
        drucken(s);
        einzeln = einzeln && s.aenderungenEinzeln;
        dauer = -1;
        return s;
    };
    const Schritt erstes = bericht("first open", screen.open(kKopf), kPositionen);
    bool back = screen.back();
    const Schritt wieder = bericht("open from the overview", back && screen.open(kKopf), kPositionen);
    TViewBelegDetail *view = screen.view();
    const bool detail = view && screen.navigate([&] { view->actPosBearbeiten->trigger(); });
    protokoll.start();
    const Schritt zurueck = bericht("return from the detail view", detail && screen.back(), kPositionen);
    // A reopen reads the values of the positions grid in one measuring pass.
    const bool einmal = wieder.messen.passes == 1 && zurueck.messen.passes == 1;
    // Once the first open is done, the reads find their connections open.
    gehalten = wieder.lesenGehalten && wieder.neueVerbindungen == 0 && zurueck.lesenGehalten
               && zurueck.neueVerbindungen == 0;

    // The steps of the scan walk, on a small document.
    back = screen.back();
    const int klein = env.value(QStringLiteral("SELECT COUNT(*) FROM dapos WHERE dap_dakid = ?"), {kKleinerKopf}).toInt();
    bericht("open of a small document", back && screen.open(kKleinerKopf), klein);
    const auto schritt = [&](const char *AWas, const std::function<void()> &AAktion) {
        protokoll.start();
        timer.start();
        AAktion();
        const bool fertig = env.settled();
        const Schritt s = protokoll.ende(QString::fromLatin1(AWas), timer.elapsed());
        drucken(s);
        ok = ok && fertig && s.aenderungen > 0;
        einzeln = einzeln && s.aenderungenEinzeln;
        gehalten = gehalten && s.lesenGehalten;
    };
    schritt("scan with an immediate booking", [] { tippen(cNuesse5008); });
    schritt("quantity save", [] {
        tippen(QStringLiteral("9002"));
        tippen(QStringLiteral("3"));
    });

    std::printf("(* a command on a new connection; first open: %lld commands)\n",
                static_cast<long long>(erstes.befehle.size()));
    std::printf("target under 1000 ms: %s\n", ok ? "met" : "NOT met");
    std::printf("reads after the first open on kept-alive connections: %s\n", gehalten ? "yes" : "NO");
    std::printf("each change on a new connection of its own: %s\n", einzeln ? "yes" : "NO");
    std::printf("one measuring pass per reopen: %s\n", einmal ? "yes" : "NO");
    return ok && gehalten && einzeln && einmal ? 0 : 2;
}
