#include "VaqErgebnisSpy.h"
#include "VaqTestAppl.h"
#include "VaqTestMain.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/models/TBaseModel.h"

#include <QPointer>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

namespace {

// A model whose read-back the test drives: Lesen keeps its completion for the test to call.
class NachlesenModel : public TBaseModel
{
public:
    using TBaseModel::TBaseModel;
    using TBaseModel::AusgangUnbekanntNachlesen;
    using TBaseModel::TNachlesen;
};

TvaqAppServerFunctions::TvaqAppServerCmdResult verloren()
{
    TvaqAppServerFunctions::TvaqAppServerCmdResult result;
    result.SetUnknownOutcome(QStringLiteral("???"),
                             QStringLiteral("Zeitüberschreitung: keine Antwort innerhalb von 500 ms"));
    return result;
}

QString ergebnisText(TNachgelesen AErgebnis)
{
    switch (AErgebnis) {
    case TNachgelesen::ngAusgefuehrt:
        return QStringLiteral("ausgeführt");
    case TNachgelesen::ngNichtAusgefuehrt:
        return QStringLiteral("nicht ausgeführt");
    case TNachgelesen::ngUnbekannt:
        break;
    }
    return QStringLiteral("unbekannt");
}

} // namespace

// The read-back of a change whose outcome is unknown: its decision, the quantity comparison,
// and what the user is told, in order.
class TestNachlesen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vaqtest::TestAppl> m_appl;

private Q_SLOTS:
    void init() { m_appl = std::make_unique<vaqtest::TestAppl>(m_dir.filePath(QStringLiteral("keine.ini"))); }
    void cleanup() { m_appl.reset(); }

    // Rows as after the change decide "carried out" also when they are as before too (nothing
    // was to change); as before only "not carried out"; anything else, or no read, nothing.
    void entscheiden_data()
    {
        QTest::addColumn<bool>("gelesen");
        QTest::addColumn<bool>("nachher");
        QTest::addColumn<bool>("vorher");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("after") << true << true << false << "ausgeführt";
        QTest::newRow("before equals after") << true << true << true << "ausgeführt";
        QTest::newRow("before") << true << false << true << "nicht ausgeführt";
        QTest::newRow("something else") << true << false << false << "unbekannt";
        QTest::newRow("read failed") << false << false << false << "unbekannt";
        QTest::newRow("read failed, rows as after") << false << true << false << "unbekannt";
        QTest::newRow("read failed, rows as before") << false << false << true << "unbekannt";
    }
    void entscheiden()
    {
        QFETCH(bool, gelesen);
        QFETCH(bool, nachher);
        QFETCH(bool, vorher);
        QFETCH(QString, ergebnis);
        QCOMPARE(ergebnisText(NachgelesenEntscheiden(gelesen, ZeilenVergleich(nachher, vorher))), ergebnis);
    }

    // Equal after rounding each to the quantity decimals, halves away from zero.
    void gleicheMenge_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("nachkomma");
        QTest::addColumn<bool>("gleich");
        QTest::newRow("same") << 5.0 << 5.0 << 3 << true;
        QTest::newRow("binary noise") << 0.1 + 0.2 << 0.3 << 3 << true;
        QTest::newRow("below the last decimal") << 5.0004 << 5.0 << 3 << true;
        QTest::newRow("in the last decimal") << 5.001 << 5.0 << 3 << false;
        QTest::newRow("a half rounds up") << 2.345 << 2.35 << 2 << true;
        QTest::newRow("a half rounds up, negative") << -2.345 << -2.35 << 2 << true;
        QTest::newRow("either side of a half") << 2.3449 << 2.345 << 2 << false;
        QTest::newRow("no decimals") << 2.5 << 3.0 << 0 << true;
        QTest::newRow("no decimals, below a half") << 2.4 << 3.0 << 0 << false;
        QTest::newRow("large") << 9500000105.0 << 9500000105.0004 << 3 << true;
        QTest::newRow("zero and minus zero") << 0.0 << -0.0 << 3 << true;
        QTest::newRow("sign") << 0.5 << -0.5 << 0 << false;
    }
    void gleicheMenge()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, nachkomma);
        QFETCH(bool, gleich);
        QCOMPARE(TBaseModel::GleicheMenge(a, b, nachkomma), gleich);
        QCOMPARE(TBaseModel::GleicheMenge(b, a, nachkomma), gleich);
    }

    // Warn (a busy bracket whose dimmer text names what is read and the cause), read, decide,
    // one report, the bracket ends, then the model gets the outcome. The transport's text
    // reaches the status channel in no case.
    void ablauf_data()
    {
        QTest::addColumn<int>("lesen"); // 0 rows read, 1 read failed, 2 Lesen throws, 3 no Lesen
        QTest::addColumn<bool>("nachher");
        QTest::addColumn<bool>("vorher");
        QTest::addColumn<bool>("wirft");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("ergebnis");
        const QString info = QStringLiteral("I:") + cTarnDochAusgefuehrt;
        const QString nicht = QStringLiteral("E:") + cTarnNichtAusgefuehrt;
        const QString offen = QStringLiteral("E:") + cTarnStandUnbekannt;
        const QString weder = QStringLiteral("E:") + cTarnStandWederNoch;
        QTest::newRow("carried out") << 0 << true << false << false << info << "ausgeführt";
        QTest::newRow("nothing to change") << 0 << true << true << false << info << "ausgeführt";
        QTest::newRow("not carried out") << 0 << false << true << false << nicht << "nicht ausgeführt";
        QTest::newRow("something else") << 0 << false << false << false << weder << "unbekannt";
        QTest::newRow("read failed") << 1 << true << false << false << offen << "unbekannt";
        QTest::newRow("predicate throws") << 0 << true << false << true << offen << "unbekannt";
        QTest::newRow("Lesen throws") << 2 << true << false << false << offen << "unbekannt";
        QTest::newRow("no Lesen") << 3 << true << false << false << offen << "unbekannt";
    }
    void ablauf()
    {
        QFETCH(int, lesen);
        QFETCH(bool, nachher);
        QFETCH(bool, vorher);
        QFETCH(bool, wirft);
        QFETCH(QString, meldung);
        QFETCH(QString, ergebnis);
        NachlesenModel model(nullptr, m_appl.get());
        vaqtest::ErgebnisSpy spy(*m_appl);
        QString dimmer;
        std::function<void(bool)> done;
        NachlesenModel::TNachlesen n;
        n.Was = QStringLiteral("die Liste");
        n.Detail = QStringLiteral("Packliste.pdf");
        if (lesen != 3)
            n.Lesen = [&, lesen](std::function<void(bool)> ADone) {
                dimmer = m_appl->AsyncCore()->BusyText();
                m_appl->seq << QStringLiteral("lesen");
                if (lesen == 2)
                    throw std::runtime_error("kein Lesen");
                done = std::move(ADone);
            };
        n.Vergleich = [&] {
            if (wirft)
                throw std::runtime_error("Prädikat");
            return ZeilenVergleich(nachher, vorher);
        };
        model.AusgangUnbekanntNachlesen(verloren(), n, [&](TNachgelesen AErgebnis) {
            QCOMPARE(m_appl->busy, 0);
            m_appl->seq << QStringLiteral("handler ") + ergebnisText(AErgebnis);
        });
        if (done) {
            QCOMPARE(m_appl->busy, 1);
            done(lesen == 0);
        }
        if (lesen < 3)
            QCOMPARE(dimmer, QStringLiteral("Ergebnis unbekannt: die Liste wird vom Server gelesen\n"
                                            "Zeitüberschreitung: keine Antwort innerhalb von 500 ms"));
        QStringList expected{QStringLiteral("start")};
        if (lesen < 3)
            expected << QStringLiteral("lesen");
        expected << meldung << QStringLiteral("end") << QStringLiteral("handler ") + ergebnis;
        QCOMPARE(m_appl->seq, expected);
        QCOMPARE(spy.Meldungen.size(), 1);
        QCOMPARE(spy.Meldungen.first().Lang, QStringLiteral("Packliste.pdf"));
        QCOMPARE(m_appl->AsyncCore()->BusyText(), QString());
        if (lesen < 3)
            QCOMPARE(spy.Fehler(QStringLiteral("Zeitüberschreitung")), QString());
    }

    // A model freed during the read: the bracket still ends and the user is told that the
    // outcome could not be decided; nobody is handed the outcome.
    void modelFreedDuringTheRead()
    {
        auto *model = new NachlesenModel(nullptr, m_appl.get());
        std::function<void(bool)> done;
        bool predicate = false;
        bool handler = false;
        NachlesenModel::TNachlesen n;
        n.Lesen = [&](std::function<void(bool)> ADone) { done = std::move(ADone); };
        n.Vergleich = [&] {
            predicate = true;
            return TZeilenVergleich::zvWieNachher;
        };
        model->AusgangUnbekanntNachlesen(verloren(), n, [&](TNachgelesen) { handler = true; });
        delete model;
        QVERIFY(done);
        done(true);
        done(true); // a second call changes nothing
        QCOMPARE(m_appl->seq, (QStringList{"start", "E:" + cTarnStandUnbekannt, "end"}));
        QVERIFY(!predicate);
        QVERIFY(!handler);
        QCOMPARE(m_appl->busy, 0);
    }

    // Two read-backs at once: the dimmer shows the later one's text until it ends, then the
    // earlier one's, then none.
    void zweiBusyTexte()
    {
        TvaqTarnAsyncCore &async = *m_appl->AsyncCore();
        QStringList shown;
        async.SetOnBusyText([&](const QString &AText) { shown << AText; });
        async.AddBusyText(QStringLiteral("a"));
        async.AddBusyText(QStringLiteral("b"));
        async.AddBusyText(QStringLiteral("a"));
        async.RemoveBusyText(QStringLiteral("a"));
        async.RemoveBusyText(QStringLiteral("x"));
        async.RemoveBusyText(QStringLiteral("b"));
        async.RemoveBusyText(QStringLiteral("a"));
        QCOMPARE(shown, (QStringList{"a", "b", "a", "b", "a", ""}));
        QCOMPARE(async.BusyText(), QString());
    }
};

VAQ_TEST_MAIN(TestNachlesen)
#include "tst_nachlesen.moc"
