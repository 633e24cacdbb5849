#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"

#include <QScopeGuard>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(TArtikelInfoDaten)
Q_DECLARE_METATYPE(TArtikelInfoType)
Q_DECLARE_METATYPE(TArtikelInfoMengenType)

namespace {

TArtikelInfoDaten schrauben()
{
    TArtikelInfoDaten a;
    a.art_nr = QStringLiteral("4711");
    a.art_bez1 = QStringLiteral("Schrauben M6x40");
    a.art_bez2 = QStringLiteral("verzinkt");
    a.art_einh = QStringLiteral("STK");
    a.art_vk_einh = QStringLiteral("KAR");
    a.art_vk_menge = 100;
    a.al_einh = QStringLiteral("PAK");
    a.al_bests = 12.5;
    a.MindestBestand = {{QStringLiteral("KL"), 500, 2000, 100, 650},
                        {QStringLiteral("HL"), 1000, 6000, 100, 1234567.891},
                        {QStringLiteral("QS"), 0, 500, 100, 0}};
    return a;
}

// The frame on a screen of 120 pixels per inch.
class FrameAt120Dpi : public TFrameArtikelInfo
{
protected:
    int metric(PaintDeviceMetric AMetric) const override
    {
        return AMetric == PdmDpiX || AMetric == PdmDpiY ? 120 : TFrameArtikelInfo::metric(AMetric);
    }
};

const QString cLeft = QStringLiteral("<p><b>4711</b><br>Schrauben M6x40<br>verzinkt</p>");
const QString cRight = QStringLiteral("<p><b>Beleg 7</b><br>Pos. 2<br></p>");

// A frame on screen in a host window, as a view holds it.
struct Host
{
    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        frame = new TFrameArtikelInfo(&window);
        layout->addWidget(frame);
        layout->addStretch(1);
        window.resize(900, 300);
        window.show();
    }
    QWidget window;
    TFrameArtikelInfo *frame;
};

} // namespace

class TestArtikelInfo : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;

    // Runs a load and waits until its requests have been answered.
    void load(TFrameArtikelInfo *AFrame, const QString &AArtNr)
    {
        AFrame->Load4CustomValues(AArtNr, QStringLiteral("Beleg 7"), QStringLiteral("Pos. 2"), QString(),
                                  TArtikelInfoMengenType::aimtVKMengen);
        QVERIFY(m_gui.waitIdle(1));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_gui.start(), qPrintable(m_gui.error())); }
    void cleanupTestCase() { m_gui.stop(); }
    void init() { m_gui.reset(); }

    void paneTexts_data()
    {
        QTest::addColumn<TArtikelInfoDaten>("artikel");
        QTest::addColumn<TArtikelInfoType>("typ");
        QTest::addColumn<TArtikelInfoMengenType>("mengen");
        QTest::addColumn<int>("nachkomma");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("middle");

        const auto units = TArtikelInfoType::aitVKEKMengenEinheit;
        const auto vk = TArtikelInfoMengenType::aimtVKMengen;
        const auto ek = TArtikelInfoMengenType::aimtEKMengen;
        TArtikelInfoDaten noUnits = schrauben();
        noUnits.art_vk_einh.clear();
        noUnits.al_einh.clear();
        TArtikelInfoDaten markup = schrauben();
        markup.art_bez1 = QStringLiteral("<b>fett</b> & Co");
        markup.art_einh = QStringLiteral("<i>");

        QTest::newRow("sales unit") << schrauben() << units << vk << 3 << cLeft
                                    << "<p><b>VK-Einheit KAR</b><br>VK-Menge  100,000<br>Lager-Einheit STK</p>";
        QTest::newRow("no sales unit: stock unit")
            << noUnits << units << vk << 0 << cLeft
            << "<p><b>VK-Einheit STK</b><br>VK-Menge      100<br>Lager-Einheit STK</p>";
        QTest::newRow("purchase unit") << schrauben() << units << ek << 2 << cLeft
                                       << "<p><b>EK-Einheit PAK</b><br>EK-Menge    12,50<br>Lager-Einheit STK</p>";
        QTest::newRow("no purchase unit: stock unit")
            << noUnits << units << ek << 2 << cLeft
            << "<p><b>EK-Einheit STK</b><br>EK-Menge    12,50<br>Lager-Einheit STK</p>";
        QTest::newRow("minimum stock: first two of three rows")
            << schrauben() << TArtikelInfoType::aitLagerMindesbestand << ek << 3 << cLeft
            << "<p><b>LMB (Lo / Min / Max / Stklg / Stand) STK</b><br>"
               "KL /   500,00 /  2000,00 /   100,00 /   650,00<br>"
               "HL /  1000,00 /  6000,00 /   100,00 / 1234567,89<br>";
        QTest::newRow("markup shown as text")
            << markup << units << vk << 0
            << "<p><b>4711</b><br>&lt;b&gt;fett&lt;/b&gt; &amp; Co<br>verzinkt</p>"
            << "<p><b>VK-Einheit KAR</b><br>VK-Menge      100<br>Lager-Einheit &lt;i&gt;</p>";
    }
    // The host's texts on the right go through the same escaping.
    void paneTexts()
    {
        QFETCH(TArtikelInfoDaten, artikel);
        QFETCH(TArtikelInfoType, typ);
        QFETCH(TArtikelInfoMengenType, mengen);
        QFETCH(int, nachkomma);
        const TArtikelInfoPanes panes = ArtikelInfoPaneTexts(artikel, typ, mengen, nachkomma, QStringLiteral("Beleg 7"),
                                                             QStringLiteral("Pos. 2"), QString());
        QTEST(panes.Left, "left");
        QTEST(panes.Middle, "middle");
        QCOMPARE(panes.Right, cRight);
        QCOMPARE(ArtikelInfoPaneTexts(artikel, typ, mengen, 0, QStringLiteral("<b>"), QString(), QString()).Right,
                 QStringLiteral("<p><b>&lt;b&gt;</b><br><br></p>"));
    }

    void noArticleNoPanes()
    {
        TArtikelInfoDaten none = schrauben();
        none.art_nr.clear();
        const TArtikelInfoPanes panes = ArtikelInfoPaneTexts(none, TArtikelInfoType::aitLagerMindesbestand,
                                                             TArtikelInfoMengenType::aimtVKMengen, 2,
                                                             QStringLiteral("Beleg 7"), QString(), QString());
        QVERIFY(panes.Left.isEmpty() && panes.Middle.isEmpty() && panes.Right.isEmpty());
    }

    // Three thirds of the width, 100 high; the article load sends one look-up and shows the
    // article; the next texts come without a request; an unknown article empties the panes.
    void unitsKind()
    {
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        host.frame->InitAsync(m_gui.appl(), {});
        QCOMPARE(host.frame->height(), 100);
        QTRY_COMPARE(host.frame->htLeft->width(), host.frame->pBaseFrameContainer->width() / 3);
        QCOMPARE(host.frame->htMiddle->width(), host.frame->htLeft->width());
        QCOMPARE(host.frame->htMiddle->x(), host.frame->htLeft->width());
        QCOMPARE(host.frame->htRight->x(), 2 * host.frame->htLeft->width());
        QCOMPARE(host.frame->ArtikelInfoType(), TArtikelInfoType::aitVKEKMengenEinheit);

        load(host.frame, QStringLiteral("4711"));
        QCOMPARE(m_gui.commands(), QStringList{QStringLiteral("GetArtikelInfos")});
        QCOMPARE(host.frame->htLeft->html(),
                 QStringLiteral("<p><b>4711</b><br>Schrauben M6x40<br>verzinkt, DIN 933</p>"));
        QCOMPARE(host.frame->htMiddle->html(),
                 QStringLiteral("<p><b>VK-Einheit KAR</b><br>VK-Menge  100,000<br>Lager-Einheit STK</p>"));
        QCOMPARE(host.frame->htRight->html(), cRight);
        QCOMPARE(host.frame->htLeft->styleRules(), QStringList{QStringLiteral("p{font-size:20px;}")});

        m_gui.reset();
        host.frame->Load4CustomValuesWithoutRefresh(QStringLiteral("Lager"), QString(), QStringLiteral("<Rest>"),
                                                    TArtikelInfoMengenType::aimtEKMengen);
        QTest::qWait(50);
        QVERIFY(m_gui.commands().isEmpty());
        QCOMPARE(host.frame->htRight->html(), QStringLiteral("<p><b>Lager</b><br><br>&lt;Rest&gt;</p>"));
        QVERIFY(host.frame->htMiddle->html().startsWith(QStringLiteral("<p><b>EK-Einheit KAR</b>")));

        load(host.frame, QStringLiteral("GIBTSNICHT"));
        QCOMPARE(host.frame->htLeft->html(), QString());
        QCOMPARE(host.frame->htRight->html(), QString());
    }

    // The height of 100 is for 96 pixels per inch; a denser screen gets it scaled.
    void heightFollowsTheScreen()
    {
        FrameAt120Dpi frame;
        frame.InitAsync(m_gui.appl(), {});
        QCOMPARE(frame.height(), 125);
    }

    // "ArtikelInfoTyp" 1: the minimum stock of every location follows the article; the
    // handler gets the article's success, also when the article is unknown.
    void minimumStockKind()
    {
        QVERIFY(m_gui.setSetting(QStringLiteral("Allgemein"), QStringLiteral("ArtikelInfoTyp"),
                                 QStringLiteral("ValueInt"), 1));
        const auto restore = qScopeGuard([this] {
            m_gui.setSetting(QStringLiteral("Allgemein"), QStringLiteral("ArtikelInfoTyp"),
                             QStringLiteral("ValueInt"), 0);
        });
        Host host;
        host.frame->InitAsync(m_gui.appl(), {});
        QCOMPARE(host.frame->ArtikelInfoType(), TArtikelInfoType::aitLagerMindesbestand);
        m_gui.reset();

        load(host.frame, QStringLiteral("4711"));
        QTRY_COMPARE(m_gui.commands(), (QStringList{"GetArtikelInfos", "GetArtikelMinBstInfos"}));
        const auto minBst = m_gui.server().lastRequest(QStringLiteral("GetArtikelMinBstInfos"));
        QCOMPARE(minBst->params.text(QStringLiteral("ArtNr")), QStringLiteral("4711"));
        QCOMPARE(minBst->params.integer(QStringLiteral("LoIdNr"), 0), -1);
        QVERIFY(host.frame->htMiddle->html().startsWith(
            QStringLiteral("<p><b>LMB (Lo / Min / Max / Stklg / Stand) STK</b><br>")));
        QCOMPARE(host.frame->htMiddle->html().count(QStringLiteral("<br>")), 1 + 2);

        QList<bool> results;
        host.frame->RefreshData(QStringLiteral("4711"), 0, [&](bool ok) { results << ok; });
        QTRY_COMPARE(results, QList<bool>{true});
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("GetArtikelInfos");
        fault.times = 1;
        m_gui.server().addFault(fault);
        host.frame->RefreshData(QStringLiteral("4711"), 0, [&](bool ok) { results << ok; });
        QTRY_COMPARE(results, (QList<bool>{true, false}));
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(m_gui.commands().count(QStringLiteral("GetArtikelMinBstInfos")), 3);
    }
};

VAQ_TEST_MAIN(TestArtikelInfo)
#include "tst_artikelinfo.moc"
