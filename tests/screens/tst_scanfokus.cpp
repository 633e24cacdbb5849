#include "VaqTestMain.h"

#include "VaqAusgangUnbekannt.h"
#include "VaqProgram.h"
#include "VaqTestGui.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TTarnRegSettings.h"
#include "core/base/TvaqTarnLogCore.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameBestandsInfoArtikel.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/main/TFormMainInput.h"
#include "screens/main/TStatusBleibendLabel.h"
#include "screens/views/TBaseViewBelegeUebersicht.h"
#include "screens/views/TViewKommissionierenDetail.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "screens/views/TViewLagerUmbuchenDetail.h"
#include "screens/views/TViewBelegeVersandartikel.h"
#include "screens/views/TViewBelegDetail.h"
#include "toolkit/edit/TvaqCustomVorLabelEditProperties.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "screens/views/TViewNachmagainierung.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "screens/frames/TFrameLbsZugangBuchen.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSplitter>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using enum TTarnViewName;

namespace {

// The program against the test server, started by the case's steps, and what the steps do
// with it. A step that does not get where it should says why in Fehler.
struct Programm
{
    explicit Programm(TestAppServer &AServer) : Server(AServer) {}

    TestAppServer &Server;
    std::unique_ptr<vaqtest::Program> P;
    QString Fehler;

    TFormMain &Form() const { return P->form; }
    TvaqTarnBaseView *View() const { return P ? P->view() : nullptr; }
    template <class T>
    T *Find(const QString &AName) const
    {
        return View() ? View()->findChild<T *>(AName) : nullptr;
    }

    bool Fail(const QString &AWhy)
    {
        if (Fehler.isEmpty())
            Fehler = AWhy;
        return false;
    }
    // AView is current, its show has finished and no work runs; queued calls have run.
    bool Reached(TTarnViewName AView)
    {
        if (!P->reached(AView))
            return Fail(QStringLiteral("nicht erreicht: ") + TarnViewNameIdent(AView));
        QTest::qWait(50);
        return true;
    }
    // No work runs and queued calls have run.
    bool Idle()
    {
        if (!QTest::qWaitFor([&] { return Form().AsyncWorkCount() <= 0; }, 15000))
            return Fail(QStringLiteral("Arbeit endet nicht"));
        QTest::qWait(50);
        return true;
    }
    // AAction sends ACommand to the server ATimes more and the work it started has ended.
    bool After(const QString &ACommand, const std::function<void()> &AAction, int ATimes = 1)
    {
        const qsizetype before = Server.requests(ACommand).size();
        AAction();
        if (!QTest::qWaitFor(
                [&] { return Server.requests(ACommand).size() >= before + ATimes && Form().AsyncWorkCount() <= 0; },
                15000))
            return Fail(QStringLiteral("keine Antwort auf ") + ACommand);
        QTest::qWait(50);
        return true;
    }

    // Keys as a keyboard-wedge scanner types them, ending with Enter.
    void Scan(const QString &AText)
    {
        P->type(AText);
        P->press(Qt::Key_Return);
    }
    bool ClickNamed(const QString &AName)
    {
        auto *widget = Find<QWidget>(AName);
        if (!widget)
            return Fail(QStringLiteral("kein ") + AName);
        P->click(widget);
        return true;
    }
    // The error message shows; its "OK" closes it.
    bool CloseError()
    {
        if (!QTest::qWaitFor([&] { return Form().FehlerMeldungsForm()->isVisible(); }, 15000))
            return Fail(QStringLiteral("keine Fehlermeldung"));
        P->click(Form().FehlerMeldungsForm()->btnOk);
        QTest::qWait(50);
        return !Form().FehlerMeldungsForm()->isVisible() || Fail(QStringLiteral("Fehlermeldung bleibt"));
    }

    // The program started and the login view shown.
    bool Start()
    {
        P = std::make_unique<vaqtest::Program>();
        return Reached(fnLogin);
    }
    // Logged in as LAGER1 and the main-menu tile ATile tapped.
    bool Open(const QString &ATile, TTarnViewName AView)
    {
        if (!Start())
            return false;
        Scan(QStringLiteral("LAGER1"));
        Scan(QStringLiteral("lager1"));
        return Reached(fnHauptmenue) && ClickNamed(ATile) && Reached(AView);
    }
    // A search typed into the overview's search field.
    bool Suche(const QString &AText)
    {
        return After(QStringLiteral("DaKopfGet"), [&] { Scan(AText); });
    }
    // The head found by the search opened in its positions view.
    bool OpenBeleg(const QString &AGfNr, TTarnViewName APositionen)
    {
        auto *overview = qobject_cast<TBaseViewBelegeUebersicht *>(View());
        if (!overview || !Suche(AGfNr))
            return Fail(QStringLiteral("keine Übersicht"));
        overview->actShowPosView->trigger();
        return Reached(APositionen);
    }
    bool Back(TTarnViewName AView)
    {
        P->click(Form().vaqButton1);
        return Reached(AView);
    }
    // The table row ARow of the grid tapped in its first cell that is no button.
    bool TapRow(GridView *AGrid, int ARow)
    {
        for (GridColumn *column : AGrid->columns())
            if (column->isVisible() && column->properties() != GridProperties::ButtonEdit) {
                P->click(AGrid->viewport(), vaqtest::gridCellCentre(AGrid, column, ARow));
                return true;
            }
        return Fail(QStringLiteral("keine Zelle zum Tippen"));
    }
    // The grid's row button of the table row ARow tapped.
    void ClickRowButton(GridView *AGrid, GridColumn *AColumn, int ARow)
    {
        P->click(AGrid->viewport(), vaqtest::gridCellCentre(AGrid, AColumn, ARow));
    }
    // The server refuses ACommand once (an error envelope).
    void Refuse(const QString &ACommand)
    {
        ServerFault refused;
        refused.kind = ServerFault::Kind::ErrorEnvelope;
        refused.command = ACommand;
        refused.times = 1;
        Server.addFault(refused);
    }
    // The settings of the server's configuration rows of a key (before the program starts).
    void Setting(const QString &AKey, int AValue)
    {
        Server.query(QStringLiteral("UPDATE config SET ValueBool = ? WHERE cfg_key = ?"), {AValue, AKey});
    }
};

using TSchritt = std::function<bool(Programm &)>;

// ---- the steps of the cases, each from the start of the program

bool Belege(Programm &p)
{
    return p.Open(QStringLiteral("cxButton1"), fnBelegeUebersichtKommissionieren);
}

// "AB24" typed into the search, then the second area tapped.
void BereichTippen(Programm &p)
{
    p.P->type(QStringLiteral("AB24"));
    GridView *areas = qobject_cast<TBaseViewBelegeUebersicht *>(p.View())->tvDaBereich;
    p.P->click(areas->viewport(), areas->visualRect(areas->gridModel()->indexOfSourceRow(1, 0)).center());
}

bool Positionen(Programm &p)
{
    return Belege(p) && p.OpenBeleg(QStringLiteral("AB240501"), fnBelegePositionenKommissionieren);
}

bool WareneingangDetail(Programm &p)
{
    if (!p.Open(QStringLiteral("cxButton2"), fnBelegeUebersichtWareneingang)
        || !p.OpenBeleg(QStringLiteral("BS240510"), fnBelegePositionenWareneingang))
        return false;
    p.P->press(Qt::Key_E, Qt::ControlModifier); // the first position edited
    return p.Reached(fnBelegePositionenWareneingangDetail);
}

// A quantity of 3 booked in at the proposed place ("Hinzufügen").
bool Hinzugefuegt(Programm &p)
{
    if (!WareneingangDetail(p) || !p.ClickNamed(QStringLiteral("edtMengeBuchen")))
        return false;
    p.P->type(QStringLiteral("3"));
    return p.After(QStringLiteral("LbsZugangListeGefall"),
                   [&] { p.ClickNamed(QStringLiteral("btnHinzufuegen")); });
}

// "Auswahl" tapped: the storage chooser page.
TFrameLbsZugangBuchen *Platzwahl(Programm &p)
{
    if (!WareneingangDetail(p) || !p.ClickNamed(QStringLiteral("btnLagerplatzAuswahl")) || !p.Idle())
        return nullptr;
    return qobject_cast<TViewWareneingangDetail *>(p.View())->FrameLbsZugangBuchen1;
}

bool KommissionierenDetail(Programm &p)
{
    if (!Positionen(p))
        return false;
    p.P->press(Qt::Key_E, Qt::ControlModifier);
    return p.Reached(fnBelegePositionenKommissionierenDetail);
}

// The first stock row chosen for booking out.
TFrameLbsAbgangBuchen *BestandGewaehlt(Programm &p)
{
    if (!KommissionierenDetail(p))
        return nullptr;
    TFrameLbsAbgangBuchen *frame = qobject_cast<TViewKommissionierenDetail *>(p.View())->FrameLbsAbgangBuchen1;
    p.ClickRowButton(frame->tvLbsAbgangList, frame->tvLbsAbgangList_Bearbeiten, 0);
    if (!p.Idle() || !frame->EingabeAktiv()) {
        p.Fail(QStringLiteral("keine Eingabe"));
        return nullptr;
    }
    return frame;
}

bool LagerSuche(Programm &p, const QString &AText)
{
    return p.Open(QStringLiteral("cxButton3"), fnLagerUebersicht)
           && p.After(QStringLiteral("GetLagerbestandDetail"), [&] { p.Scan(AText); });
}

bool Umbuchen(Programm &p)
{
    if (!LagerSuche(p, QStringLiteral("4711")))
        return false;
    auto *frame = qobject_cast<TViewLagerUebersicht *>(p.View())->LagerArtikelInfoFrame();
    p.ClickRowButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, 0);
    return p.Reached(fnLagerUmbuchenDetail);
}

bool Nachmagazinierung(Programm &p)
{
    p.Setting(QStringLiteral("HMNachmagazinierung"), 1);
    return p.Open(QStringLiteral("cxButton4"), fnNachmagazinierung);
}

bool VorschlagGeoeffnet(Programm &p)
{
    if (!Nachmagazinierung(p))
        return false;
    auto *view = qobject_cast<TViewNachmagainierung *>(p.View());
    const int row = vaqtest::tableRowOf(GetTarnLagerModel()->memNachmagazinierung, QStringLiteral("artnr"),
                                        QStringLiteral("4712"));
    if (row < 0)
        return p.Fail(QStringLiteral("kein Vorschlag für 4712"));
    p.ClickRowButton(view->btvNachmagazinierung, view->btvNachmagazinierung_Umbuchen, row);
    return p.Reached(fnLagerUebersicht);
}

// The grid a row is tapped in before a scan, and whether the scan was handled as typed into
// the scan field.
using TGrid = std::function<GridView *(Programm &)>;
using TPruefung = TSchritt;

} // namespace

Q_DECLARE_METATYPE(TSchritt)
Q_DECLARE_METATYPE(TGrid)

// Where a scan goes after each step, through the whole program: the field it belongs in has
// the focus and its text is selected, so the next scan replaces it.
class TestScanFokus : public QObject
{
    Q_OBJECT

private:
    vaqtest::ProgramEnv m_env;

    TestAppServer &server() { return m_env.server(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_env.start(), qPrintable(server().errorString()));
    }
    void cleanupTestCase() { m_env.stop(); }
    // Each case starts from the sample data (settings, documents, stock).
    void init()
    {
        QVERIFY(m_env.reset());
        QVERIFY2(server().resetData(), qPrintable(server().errorString()));
    }

    // Per screen and step: the field that has the focus afterwards and its text, all of it
    // selected; a scan typed next replaces it.
    void scanFieldAfterStep_data()
    {
        QTest::addColumn<TSchritt>("schritt");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("text");

        // Login: a rejected badge is selected for the next scan.
        QTest::newRow("Anmeldung, gezeigt") << TSchritt(&Programm::Start) << "edtUser" << "";
        QTest::newRow("Anmeldung, ohne Passwort") << TSchritt([](Programm &p) {
            if (!p.Start())
                return false;
            p.Scan(QStringLiteral("LAGER1"));
            p.P->press(Qt::Key_Return);
            return p.Idle();
        }) << "edtUser" << "LAGER1";
        QTest::newRow("Anmeldung, abgelehnt") << TSchritt([](Programm &p) {
            if (!p.Start())
                return false;
            p.Scan(QStringLiteral("LAGER1"));
            p.Scan(QStringLiteral("falsch"));
            return p.CloseError();
        }) << "edtUser" << "LAGER1";

        // Document overviews: the search text after a search, an area tapped, a document
        // left and an error message.
        QTest::newRow("Belege, gezeigt") << TSchritt(&Belege) << "edtFilterText" << "";
        QTest::newRow("Belege, gesucht") << TSchritt([](Programm &p) {
            return Belege(p) && p.Suche(QStringLiteral("AB240509"));
        }) << "edtFilterText" << "AB240509";
        QTest::newRow("Belege, Bereich getippt") << TSchritt([](Programm &p) {
            return Belege(p) && p.After(QStringLiteral("DaKopfGet"), [&] { BereichTippen(p); });
        }) << "edtFilterText" << "AB24";
        QTest::newRow("Belege, Bereich getippt, Scan während des Ladens") << TSchritt([](Programm &p) {
            if (!Belege(p))
                return false;
            p.Server.addFault(ServerFault::delayed(QStringLiteral("DaKopfGet"), 300, 1));
            return p.After(
                QStringLiteral("DaKopfGet"),
                [&] {
                    BereichTippen(p);
                    p.Scan(QStringLiteral("AB240504"));
                },
                2);
        }) << "edtFilterText" << "AB240504";
        QTest::newRow("Belege, zurück aus dem Beleg") << TSchritt([](Programm &p) {
            return Positionen(p) && p.Back(fnBelegeUebersichtKommissionieren);
        }) << "edtFilterText" << "AB240501";
        QTest::newRow("Belege, Fehlermeldung") << TSchritt([](Programm &p) {
            if (!Belege(p))
                return false;
            p.Refuse(QStringLiteral("DaKopfGet"));
            return p.Suche(QStringLiteral("AB240509")) && p.CloseError();
        }) << "edtFilterText" << "AB240509";
        QTest::newRow("Belege Wareneingang, gezeigt") << TSchritt([](Programm &p) {
            return p.Open(QStringLiteral("cxButton2"), fnBelegeUebersichtWareneingang);
        }) << "edtFilterText" << "";

        // Positions: the input field, the quantity in quantity entry, the grid without
        // "ScannModus".
        QTest::newRow("Positionen, gezeigt") << TSchritt(&Positionen) << "edtArtNr" << "";
        QTest::newRow("Positionen, Scan unbekannt") << TSchritt([](Programm &p) {
            if (!Positionen(p))
                return false;
            p.Scan(QStringLiteral("NIXDA"));
            return p.CloseError();
        }) << "edtArtNr" << "";
        QTest::newRow("Positionen, Mengeneingabe") << TSchritt([](Programm &p) {
            if (!Positionen(p))
                return false;
            p.Scan(QStringLiteral("9010"));
            return p.Idle();
        }) << "edtMengeKS" << "0,000";
        QTest::newRow("Positionen ohne ScannModus, gezeigt") << TSchritt([](Programm &p) {
            p.Setting(QStringLiteral("ScannModus"), 0);
            return Positionen(p);
        }) << "btvDaPos" << "";

        // Detail views: the goods-receipt place scan (also after a refused booking); in
        // picking the packs of the stock row chosen (two-field entry).
        QTest::newRow("Wareneingang-Detail, gezeigt") << TSchritt(&WareneingangDetail) << "edtScannLagerplatz" << "";
        QTest::newRow("Wareneingang-Detail, Buchung abgelehnt") << TSchritt([](Programm &p) {
            if (!WareneingangDetail(p) || !p.ClickNamed(QStringLiteral("edtMengeBuchen")))
                return false;
            p.P->type(QStringLiteral("3"));
            p.Refuse(QStringLiteral("LbsZugangListeGefall"));
            return p.ClickNamed(QStringLiteral("btnHinzufuegen")) && p.CloseError();
        }) << "edtScannLagerplatz" << "";
        // Booking in: the place scan after every step, never the quantity.
        QTest::newRow("Wareneingang-Detail, hinzugefügt") << TSchritt(&Hinzugefuegt) << "edtScannLagerplatz" << "";
        QTest::newRow("Wareneingang-Detail, gelöscht") << TSchritt([](Programm &p) {
            if (!Hinzugefuegt(p))
                return false;
            TFrameLbsZugangBuchen *frame = qobject_cast<TViewWareneingangDetail *>(p.View())->FrameLbsZugangBuchen1;
            return p.After(QStringLiteral("LbsZugangListeGefall"), [&] {
                p.ClickRowButton(frame->tvLbsZugangList, frame->tvLbsZugangList_Loeschen, 0);
            });
        }) << "edtScannLagerplatz" << "";
        QTest::newRow("Wareneingang-Detail, Lagerplatz gewählt") << TSchritt([](Programm &p) {
            TFrameLbsZugangBuchen *frame = Platzwahl(p);
            if (!frame)
                return false;
            TFrameLagerAuswahl *chooser = frame->FrameLagerAuswahl1;
            p.ClickRowButton(chooser->tvLagerplaetze, chooser->tvLagerplaetze_ActAuswahl, 0);
            return p.Idle() && (frame->LagerPlatzID4Zubuchen() > 0 || p.Fail(QStringLiteral("kein Lagerplatz")));
        }) << "edtScannLagerplatz" << "";
        QTest::newRow("Wareneingang-Detail, Auswahl abgebrochen") << TSchritt([](Programm &p) {
            return Platzwahl(p) && p.ClickNamed(QStringLiteral("btnLPAZurueck")) && p.Idle();
        }) << "edtScannLagerplatz" << "";
        QTest::newRow("Kommissionieren-Detail, Bestand gewählt") << TSchritt([](Programm &p) {
            if (!KommissionierenDetail(p))
                return false;
            TFrameLbsAbgangBuchen *frame = qobject_cast<TViewKommissionierenDetail *>(p.View())->FrameLbsAbgangBuchen1;
            p.ClickRowButton(frame->tvLbsAbgangList, frame->tvLbsAbgangList_Bearbeiten, 0);
            return p.Idle() && (frame->EingabeAktiv() || p.Fail(QStringLiteral("keine Eingabe")));
        }) << "edtMenge1" << "5,000";

        // Booking out: the stock rows after a post and after "Verwerfen" (the post books one
        // pack: after the row above, which shows the proposal of the sample stock).
        QTest::newRow("Kommissionieren-Detail, gebucht") << TSchritt([](Programm &p) {
            if (!BestandGewaehlt(p))
                return false;
            p.P->type(QStringLiteral("1"));
            return p.After(QStringLiteral("LbsAbgangListeGefall"), [&] { p.P->press(Qt::Key_Return); })
                   && p.Reached(fnBelegePositionenKommissionierenDetail);
        }) << "tvLbsAbgangList" << "";
        QTest::newRow("Kommissionieren-Detail, verworfen") << TSchritt([](Programm &p) {
            if (!BestandGewaehlt(p))
                return false;
            p.P->press(Qt::Key_Escape);
            return p.Idle();
        }) << "tvLbsAbgangList" << "";

        // Stock overview: the search text after a search and after a transfer left.
        QTest::newRow("Lagerübersicht, gezeigt") << TSchritt([](Programm &p) {
            return p.Open(QStringLiteral("cxButton3"), fnLagerUebersicht);
        }) << "edtSuche" << "";
        QTest::newRow("Lagerübersicht, gesucht") << TSchritt([](Programm &p) {
            return LagerSuche(p, QStringLiteral("4711"));
        }) << "edtSuche" << "4711";
        QTest::newRow("Lagerübersicht, zurück aus dem Umbuchen") << TSchritt([](Programm &p) {
            return Umbuchen(p) && p.Back(fnLagerUebersicht);
        }) << "edtSuche" << "4711";

        // Transfer: the place scan while choosing, the quantity while entering it.
        QTest::newRow("Umbuchen, gezeigt") << TSchritt(&Umbuchen) << "edtScannLagerplatz" << "";
        QTest::newRow("Umbuchen, Lagerplatz gescannt") << TSchritt([](Programm &p) {
            if (!Umbuchen(p))
                return false;
            p.Scan(QStringLiteral("9500000101"));
            return p.Idle();
        }) << "edtMenge1" << "1,000";
        QTest::newRow("Umbuchen, Lagerplatz gewählt") << TSchritt([](Programm &p) {
            if (!Umbuchen(p))
                return false;
            TFrameLagerAuswahl *chooser = qobject_cast<TViewLagerUmbuchenDetail *>(p.View())->FrameLagerAuswahl1;
            p.ClickRowButton(chooser->tvLagerplaetze, chooser->tvLagerplaetze_ActAuswahl, 0);
            return p.Idle();
        }) << "edtMenge1" << "1,000";
        QTest::newRow("Umbuchen, verworfen") << TSchritt([](Programm &p) {
            if (!Umbuchen(p))
                return false;
            p.Scan(QStringLiteral("9500000101"));
            return p.Idle() && p.ClickNamed(QStringLiteral("btnMengeVerwerfen"));
        }) << "edtScannLagerplatz" << "";

        // Restocking: the search text after a search and after a proposal left; the stock
        // overview a proposal opens has its article selected.
        QTest::newRow("Nachmagazinierung, gezeigt") << TSchritt(&Nachmagazinierung) << "edtSuche" << "";
        QTest::newRow("Nachmagazinierung, gesucht") << TSchritt([](Programm &p) {
            return Nachmagazinierung(p) && p.After(QStringLiteral("Nachmagazinierung"), [&] {
                p.Scan(QStringLiteral("4711"));
            });
        }) << "edtSuche" << "4711";
        QTest::newRow("Nachmagazinierung, Vorschlag geöffnet") << TSchritt(&VorschlagGeoeffnet) << "edtSuche"
                                                               << "4712";
        QTest::newRow("Nachmagazinierung, zurück aus dem Vorschlag") << TSchritt([](Programm &p) {
            return VorschlagGeoeffnet(p) && p.Back(fnNachmagazinierung);
        }) << "edtSuche" << "";
    }

    void scanFieldAfterStep()
    {
        QFETCH(TSchritt, schritt);
        QFETCH(QString, feld);
        QFETCH(QString, text);

        Programm p(server());
        QVERIFY2(schritt(p), qPrintable(p.Fehler));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, "nichts hat den Fokus");
        QCOMPARE(focus->objectName(), feld);
        QCOMPARE(focus->window(), &p.Form());
        auto *edit = qobject_cast<QLineEdit *>(focus);
        if (!edit)
            return;
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->selectedText(), text);
        p.P->type(QStringLiteral("47"));
        QCOMPARE(edit->text(), QStringLiteral("47"));
    }

    // After the question of "Abschließen", whichever button was tapped, the scan field has the
    // focus and the focused field's colour, its text selected; after "Ja" already while the
    // close waits for the server.
    void scanFieldAfterQuestion_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("antwort");
        QTest::newRow("Nein") << QMessageBox::No;
        QTest::newRow("Ja") << QMessageBox::Yes;
    }
    void scanFieldAfterQuestion()
    {
        QFETCH(QMessageBox::StandardButton, antwort);
        Programm p(server());
        QVERIFY2(Positionen(p), qPrintable(p.Fehler));
        auto *scan = p.Find<QLineEdit>(QStringLiteral("edtArtNr"));
        QVERIFY(scan && scan->hasFocus());
        scan->setText(QStringLiteral("4711"));
        server().addFault(ServerFault::delayed(QStringLiteral("DaKopfUpdate"), 1000));

        // The box runs its own loop: it is answered from a timer inside that loop.
        bool beantwortet = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *frage = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                poll.stop();
                beantwortet = true;
                QTest::mouseClick(frage->button(antwort), Qt::LeftButton);
            }
        });
        poll.start();
        QVERIFY(p.ClickNamed(QStringLiteral("btnAbschliessenMitBelege")));
        QVERIFY(QTest::qWaitFor([&] { return beantwortet && !QApplication::activeModalWidget(); }, 15000));
        QTest::qWait(50);
        QCOMPARE(p.View()->ViewName(), fnBelegePositionenKommissionieren);
        QCOMPARE(QApplication::focusWidget(), scan);
        QCOMPARE(scan->palette().color(QPalette::Base), TvaqCustomVorLabelEditProperties::focusColor());
        QCOMPARE(scan->selectedText(), QStringLiteral("4711"));
        QCOMPARE(server().requests(QStringLiteral("DaKopfUpdate")).size(), antwort == QMessageBox::Yes ? 1 : 0);
        if (antwort == QMessageBox::Yes)
            QVERIFY(p.Reached(fnBelegeUebersichtKommissionieren));
    }

    // Three lasting texts appearing one after another in the positions view move no button of
    // the view; the newest is shown whole in the status line with the count of the others,
    // until the next key.
    void lastingTextsMoveNothing()
    {
        Programm p(server());
        QVERIFY2(Positionen(p), qPrintable(p.Fehler));
        const auto buttons = [&p] {
            QList<QRect> result;
            for (const QAbstractButton *button : p.View()->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    result.append(QRect(button->mapTo(&p.Form(), QPoint(0, 0)), button->size()));
            return result;
        };
        const QList<QRect> before = buttons();
        QVERIFY(before.size() >= 5);
        const QStringList texte{
            QStringLiteral("5 Tasten verworfen: das Feld, in das sie getippt wurden, hat den Fokus nicht mehr"),
            QStringLiteral("Die Änderung wurde vom Server ausgeführt, nur die Antwort ging verloren Beleg AB240501"),
            QStringLiteral("Die Menge der Position 9010 wurde vom Server berichtigt: gebucht sind 12,000 STK"),
        };
        for (const QString &text : texte) {
            GetTarnApplGui()->LogCore()->LogInfoBleibend(text, QString());
            QTest::qWait(20);
            QCOMPARE(buttons(), before);
        }

        QLabel *label = p.Form().lblStatusBleibend;
        QVERIFY(label->isVisible());
        QVERIFY2(label->text().startsWith(texte.last()) && label->text().endsWith(QStringLiteral("(+2 weitere)")),
                 qPrintable(label->text()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(QRect(QPoint(0, 0), p.Form().size())
                    .contains(QRect(label->mapTo(&p.Form(), QPoint(0, 0)), label->size())));
        QCOMPARE(label->visibleRegion(), QRegion(label->rect()));
        p.P->type(QStringLiteral("4"));
        QTRY_COMPARE(p.Form().BleibendeTexte(), QStringList());
        QVERIFY(!label->isVisible());
        QCOMPARE(buttons(), before);
    }

    // A place scanned after "Hinzufügen" goes into the place scan: it sets the place and books
    // nothing (it once went into the quantity and booked 9,500,000,105 pieces).
    void placeScanAfterAdd()
    {
        Programm p(server());
        QVERIFY2(Hinzugefuegt(p), qPrintable(p.Fehler));
        TFrameLbsZugangBuchen *frame = qobject_cast<TViewWareneingangDetail *>(p.View())->FrameLbsZugangBuchen1;
        const qsizetype gebucht = server().requests(QStringLiteral("LbsZugangListeGefall")).size();
        p.Scan(QStringLiteral("9500000105"));
        QVERIFY(p.Idle());
        QCOMPARE(frame->LagerPlatzID4Zubuchen(), 105);
        QCOMPARE(frame->edtAuswahlLagerplatz->text(), QStringLiteral("02-01-2"));
        QVERIFY(frame->edtMengeBuchen->isNull());
        QCOMPARE(server().requests(QStringLiteral("LbsZugangListeGefall")).size(), gebucht);
        QCOMPARE(server().query(QStringLiteral("SELECT COUNT(*) FROM lagerbestand WHERE lbs_menge >= 9500000105"))
                     .value(0).value(0).toInt(),
                 0);
    }

    // After each refusal of the shipping-articles view the field to correct has the focus with
    // its text selected; what is typed next is saved with the article.
    void versandartikelAfterError_data()
    {
        QTest::addColumn<QString>("feld");  // cleared to 0 before the tap
        QTest::addColumn<QString>("fehler");
        QTest::newRow("Gewicht 0") << "edtGewicht" << "Gewicht darf nicht 0 sein";
        QTest::newRow("Menge 0") << "edtMenge" << "Menge darf nicht 0 sein";
    }
    void versandartikelAfterError()
    {
        QFETCH(QString, feld);
        QFETCH(QString, fehler);
        Programm p(server());
        QVERIFY2(Positionen(p) && p.ClickNamed(QStringLiteral("btnVersandartikel"))
                     && p.Reached(fnBelegeVersandartikel),
                 qPrintable(p.Fehler));
        auto *view = qobject_cast<TViewBelegeVersandartikel *>(p.View());
        TvaqcxButton *button = view->VersandButtons().value(0);
        QVERIFY(button);
        const QString artNr = button->vaqCargo;
        // The weight first: 2,5 unless the weight is the field under test.
        if (feld == u"edtMenge") {
            p.P->type(QStringLiteral("2,5"));
            QVERIFY(p.ClickNamed(QStringLiteral("edtMenge")));
            QTest::qWait(20);
            p.P->type(QStringLiteral("0"));
        }
        p.P->click(button);
        QVERIFY2(p.CloseError(), qPrintable(p.Fehler));
        QCOMPARE(p.Form().lblStatusText->text().trimmed(), fehler);
        auto *edit = qobject_cast<TvaqcxCurrencyEdit *>(QApplication::focusWidget());
        QVERIFY(edit);
        QCOMPARE(edit->objectName(), feld);
        QCOMPARE(edit->selectedText(), edit->text());
        p.P->type(feld == u"edtMenge" ? QStringLiteral("3") : QStringLiteral("2,5"));
        QVERIFY(p.After(QStringLiteral("DaPosInsert"), [&] { p.P->click(button); }));
        QVERIFY(p.Reached(fnBelegePositionenKommissionieren));
        const QList<QVariantList> rows = server().query(
            QStringLiteral("SELECT dap_menge, dap_gewicht FROM dapos WHERE dap_artnr = ? ORDER BY dap_id DESC LIMIT 1"),
            {artNr});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toDouble(), feld == u"edtMenge" ? 3.0 : 1.0);
        QCOMPARE(rows[0][1].toDouble(), 2.5);
    }

    // Every quantity edit of the booking frames, the transfer and the positions view shows
    // 9.500.000.105,000 whole or with its leading digits and the mark, never its tail alone.
    void quantityEditsNeverShowATail_data()
    {
        QTest::addColumn<TSchritt>("schritt");
        QTest::addColumn<QStringList>("felder");
        QTest::newRow("Wareneingang-Detail") << TSchritt(&WareneingangDetail)
                                             << QStringList{"edtMenge1", "edtMengeBuchen", "edtMengeGesamt"};
        QTest::newRow("Kommissionieren-Detail") << TSchritt([](Programm &p) { return BestandGewaehlt(p) != nullptr; })
                                                << QStringList{"edtMenge1", "edtMengeBuchen", "edtMengeGesamt"};
        QTest::newRow("Umbuchen") << TSchritt([](Programm &p) {
            if (!Umbuchen(p))
                return false;
            p.Scan(QStringLiteral("9500000101"));
            return p.Idle();
        }) << QStringList{"edtMenge1", "edtMengeBuchen"};
        QTest::newRow("Positionen") << TSchritt([](Programm &p) {
            if (!Positionen(p))
                return false;
            p.Scan(QStringLiteral("9010"));
            return p.Idle();
        }) << QStringList{"edtMenge", "edtMengeKS"};
    }
    void quantityEditsNeverShowATail()
    {
        QFETCH(TSchritt, schritt);
        QFETCH(QStringList, felder);
        Programm p(server());
        QVERIFY2(schritt(p), qPrintable(p.Fehler));
        int checked = 0;
        for (const QString &name : std::as_const(felder)) {
            auto *edit = p.Find<TvaqcxCurrencyEdit>(name);
            QVERIFY2(edit, qPrintable(name));
            if (!edit->isVisible())
                continue;
            // Typed where a plain field takes typing (then left with Tab); a field bound to a
            // row or showing a total gets the value as the program sets it (nothing is saved).
            const bool typed = !qobject_cast<TvaqcxDBCurrencyEdit *>(edit) && edit->isEnabled() && !edit->isReadOnly()
                               && edit->focusPolicy() != Qt::NoFocus;
            if (typed) {
                p.P->click(edit);
                QTest::qWait(20);
                edit->selectAll();
                p.P->type(QStringLiteral("9500000105"));
                p.P->press(Qt::Key_Tab);
                QTest::qWait(20);
            } else {
                edit->setValue(9500000105.0);
            }
            edit->repaint();
            const QString text = edit->text();
            QVERIFY2(text.startsWith(QStringLiteral("9.500.000.105,")), qPrintable(name + QStringLiteral(": ") + text));
            const QString shown = edit->shownText();
            QVERIFY2(shown == text
                         || (shown.endsWith(u'\u2026') && text.startsWith(shown.chopped(1))
                             && shown.startsWith(QStringLiteral("9.5"))),
                     qPrintable(name + QStringLiteral(": ") + shown));
            ++checked;
        }
        QVERIFY(checked >= 2);
    }

    // Keys typed while a view loads reach its scan field: it is focused when the show begins,
    // not when it has finished (the goods-receipt detail's place scan is not the first field
    // of its focus chain; a key typed elsewhere would be dropped).
    void keysWhileAViewLoads()
    {
        Programm p(server());
        QVERIFY2(p.Open(QStringLiteral("cxButton2"), fnBelegeUebersichtWareneingang)
                     && p.OpenBeleg(QStringLiteral("BS240510"), fnBelegePositionenWareneingang),
                 qPrintable(p.Fehler));
        // The first grid layout of the view comes slowly.
        server().addFault(ServerFault::delayed(QStringLiteral("ViewDataDatenGet"), 500, 1));
        p.P->press(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return p.View()->ViewName() == fnBelegePositionenWareneingangDetail; }));
        QTest::qWait(100);
        QVERIFY(p.Form().AsyncWorkCount() > 0);
        p.Scan(QStringLiteral("9500000105"));
        QVERIFY(p.Reached(fnBelegePositionenWareneingangDetail));
        QVERIFY(p.Idle());
        TFrameLbsZugangBuchen *frame = qobject_cast<TViewWareneingangDetail *>(p.View())->FrameLbsZugangBuchen1;
        QCOMPARE(frame->LagerPlatzID4Zubuchen(), 105);
        QCOMPARE(QApplication::focusWidget(), frame->edtScannLagerplatz);
        QCOMPARE(p.Form().BleibendeTexte(), QStringList());
    }

    // A row tapped and moved with the arrow keys, then a scan while the grid has the focus,
    // also one typed during a busy phase and handed on after it: handled once, as if typed into
    // the scan field, and no key is reported dropped.
    void scanAfterARowTapped_data()
    {
        QTest::addColumn<TSchritt>("schritt");
        QTest::addColumn<TGrid>("grid");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<TPruefung>("gefunden");
        QTest::addColumn<bool>("arbeit");

        // The position of 9010 in quantity entry, its article shown.
        const TPruefung position = [](Programm &p) {
            auto *view = qobject_cast<TViewBelegDetail *>(p.View());
            const QString artNr = view->BelegModel()->memDaPos->field(QStringLiteral("dap_artnr"))->asString();
            return (view->MengenEingabe() && artNr == u"9010" && view->edtBez1->text() == u"Fuellmaterial")
                   || p.Fail(QStringLiteral("keine Mengeneingabe für 9010: ") + artNr);
        };
        // The stock of 4712 asked for and its search text kept.
        const TPruefung artikel = [](Programm &p) {
            const QList<LoggedRequest> requests = p.Server.requests(QStringLiteral("GetLagerbestandDetail"));
            const QString artNr = requests.isEmpty() ? QString() : requests.last().params.text(QStringLiteral("ArtNr"));
            return (artNr == u"4712" && qobject_cast<TViewLagerUebersicht *>(p.View())->edtSuche->text() == u"4712")
                   || p.Fail(QStringLiteral("gesucht: ") + artNr);
        };
        // Place 101 chosen: the quantity is entered next.
        const TPruefung platz = [](Programm &p) {
            auto *view = qobject_cast<TViewLagerUmbuchenDetail *>(p.View());
            return (view->edtLagerplatzId4Umbuchen->text() == u"101"
                    && QApplication::focusWidget() == p.Find<QWidget>(QStringLiteral("edtMenge1")))
                   || p.Fail(QStringLiteral("Lagerplatz ") + view->edtLagerplatzId4Umbuchen->text());
        };
        const TGrid positionen = [](Programm &p) { return qobject_cast<TViewBelegDetail *>(p.View())->btvDaPos; };
        const TGrid bestand = [](Programm &p) {
            return qobject_cast<TViewLagerUebersicht *>(p.View())->LagerArtikelInfoFrame()->vBestandsinfoArtikel;
        };
        const TGrid plaetze = [](Programm &p) {
            return qobject_cast<TViewLagerUmbuchenDetail *>(p.View())->FrameLagerAuswahl1->tvLagerplaetze;
        };
        for (const bool arbeit : {false, true}) {
            const QString nach = arbeit ? QStringLiteral(", nach einer Arbeit") : QString();
            QTest::newRow(qPrintable(QStringLiteral("Positionen") + nach))
                << TSchritt(&Positionen) << positionen << "9010" << position << arbeit;
            QTest::newRow(qPrintable(QStringLiteral("Lagerübersicht") + nach)) << TSchritt([](Programm &p) {
                return LagerSuche(p, QStringLiteral("4711"));
            }) << bestand << "4712" << artikel << arbeit;
            QTest::newRow(qPrintable(QStringLiteral("Umbuchen") + nach))
                << TSchritt(&Umbuchen) << plaetze << "9500000101" << platz << arbeit;
        }
    }
    void scanAfterARowTapped()
    {
        QFETCH(TSchritt, schritt);
        QFETCH(TGrid, grid);
        QFETCH(QString, scan);
        QFETCH(TPruefung, gefunden);
        QFETCH(bool, arbeit);

        Programm p(server());
        QVERIFY2(schritt(p), qPrintable(p.Fehler));
        GridView *rows = grid(p);
        QVERIFY(rows && rows->table() && rows->table()->recordCount() >= 2);
        QVERIFY2(p.TapRow(rows, 0), qPrintable(p.Fehler));
        QTRY_COMPARE(QApplication::focusWidget(), rows);
        const QModelIndex row = rows->currentIndex();
        p.P->press(Qt::Key_Down);
        QVERIFY(rows->currentIndex() != row);
        QCOMPARE(QApplication::focusWidget(), rows);

        TvaqTarnAsyncCore *async = GetTarnApplGui()->AsyncCore();
        if (arbeit)
            async->NotifyAsyncWorkStart();
        p.Scan(scan);
        if (arbeit) {
            QVERIFY(p.Form().Input()->HeldCount() >= 2 * (scan.size() + 1));
            async->NotifyAsyncWorkEnd();
        }
        QTest::qWait(50);
        QVERIFY2(p.Idle() && gefunden(p), qPrintable(p.Fehler));
        QVERIFY(!p.Form().FehlerMeldungsForm()->isVisible());
        QCOMPARE(p.Form().BleibendeTexte(), QStringList());
    }

    // A scan that no field takes: in the picking detail view outside quantity entry (its stock
    // grid is the scan field), also one typed while the view loads, and in a booking-in frame
    // whose list could not be read (its place scan off). It changes nothing and is named in
    // the lasting text.
    void scanWhereNoFieldTakesIt_data()
    {
        QTest::addColumn<TSchritt>("schritt"); // ends with the scan typed
        QTest::addColumn<QString>("scan");

        QTest::newRow("Kommissionieren-Detail") << TSchritt([](Programm &p) {
            if (!KommissionierenDetail(p))
                return false;
            p.Scan(QStringLiteral("4711"));
            return p.Idle();
        }) << "4711";
        QTest::newRow("Kommissionieren-Detail, während es lädt") << TSchritt([](Programm &p) {
            if (!Positionen(p))
                return false;
            p.Server.addFault(ServerFault::delayed(QStringLiteral("LbsAbgangListeGefall"), 500, 1));
            p.P->press(Qt::Key_E, Qt::ControlModifier);
            if (!QTest::qWaitFor([&] { return p.View()->ViewName() == fnBelegePositionenKommissionierenDetail; }))
                return p.Fail(QStringLiteral("keine Kommissionierung"));
            QTest::qWait(100);
            if (p.Form().AsyncWorkCount() <= 0)
                return p.Fail(QStringLiteral("lädt nicht mehr"));
            p.Scan(QStringLiteral("4711"));
            return p.Reached(fnBelegePositionenKommissionierenDetail) && p.Idle();
        }) << "4711";
        QTest::newRow("Wareneingang-Detail, Liste nicht gelesen") << TSchritt([](Programm &p) {
            if (!WareneingangDetail(p) || !p.ClickNamed(QStringLiteral("edtMengeBuchen")))
                return false;
            TFrameLbsZugangBuchen *frame = qobject_cast<TViewWareneingangDetail *>(p.View())->FrameLbsZugangBuchen1;
            p.P->type(QStringLiteral("3"));
            {
                const vaqtest::AusgangUnbekannt fault(p.Server, QStringLiteral("LbsZugangListeGefall"),
                                                      QStringLiteral("nachlesen"));
                if (!p.After(QStringLiteral("LbsZugangListeGefall"),
                             [&] { p.ClickNamed(QStringLiteral("btnHinzufuegen")); }, 2))
                    return false;
            }
            if (!p.CloseError() || !frame->lblListeNichtGelesen->isVisible())
                return p.Fail(QStringLiteral("Liste gelesen"));
            // The locked frame takes no place scan either.
            frame->edtScannLagerplatz->setEnabled(false);
            const int platz = frame->LagerPlatzID4Zubuchen();
            p.Scan(QStringLiteral("9500000105"));
            return p.Idle() && (frame->LagerPlatzID4Zubuchen() == platz || p.Fail(QStringLiteral("Platz gesetzt")));
        }) << "9500000105";
    }
    void scanWhereNoFieldTakesIt()
    {
        QFETCH(TSchritt, schritt);
        QFETCH(QString, scan);

        Programm p(server());
        QVERIFY2(schritt(p), qPrintable(p.Fehler));
        const QString text =
            QStringLiteral("%1 Tasten verworfen: kein Eingabefeld nimmt sie an (%2)").arg(scan.size() + 1).arg(scan);
        QVERIFY2(p.Form().BleibendeTexte().contains(text), qPrintable(p.Form().BleibendeTexte().join(u'|')));
        QVERIFY(!p.Form().FehlerMeldungsForm()->isVisible());
    }

    // A user of two clients: the area pane folds for a client with one area and is open again
    // with both areas after the switch back; the width stored on leaving opens it on the next
    // start; a fold (width 0) or a width too small to use stored before opens at the designed
    // width.
    void areaPaneAfterClientSwitch_data()
    {
        QTest::addColumn<int>("gespeichert"); // "BereichWidth" before the start; -1: none
        QTest::newRow("Breite von vorher") << -1;
        QTest::newRow("Breite 0 gespeichert") << 0;
        QTest::newRow("Breite 50 gespeichert") << 50;
    }
    void areaPaneAfterClientSwitch()
    {
        QFETCH(int, gespeichert);
        const auto paneWidth = [](Programm &p) {
            auto *view = qobject_cast<TBaseViewBelegeUebersicht *>(p.View());
            return view ? view->cxSplitter1->sizes().value(0) : -1;
        };
        const auto login = [](Programm &p) {
            if (!p.Start())
                return false;
            p.Scan(QStringLiteral("CHEF"));
            p.Scan(QStringLiteral("chef123"));
            return p.Reached(fnHauptmenue);
        };
        const auto mandant = [](Programm &p, const QString &AMandant) {
            auto *combo = p.Find<QComboBox>(QStringLiteral("cbMandant"));
            if (!combo)
                return p.Fail(QStringLiteral("keine Mandantenauswahl"));
            combo->setCurrentIndex(combo->findText(AMandant));
            return p.Idle();
        };
        const int least = TBaseViewBelegeUebersicht::cBereichMinBreite;

        {
            Programm p(server());
            QVERIFY2(login(p), qPrintable(p.Fehler));
            if (gespeichert >= 0)
                GetTarnApplGui()->RegSettings()->SaveViewInteger(fnBelegeUebersichtKommissionieren,
                                                                 QStringLiteral("BereichWidth"), gespeichert);
            QVERIFY2(p.ClickNamed(QStringLiteral("cxButton1")) && p.Reached(fnBelegeUebersichtKommissionieren),
                     qPrintable(p.Fehler));
            QVERIFY2(paneWidth(p) >= least, qPrintable(QString::number(paneWidth(p))));
            // A stored width too small to use opens at the designed width.
            if (gespeichert >= 0 && gespeichert < least)
                QCOMPARE(paneWidth(p), TBaseViewBelegeUebersicht::cBereichBreite);
            QVERIFY2(p.Back(fnHauptmenue) && mandant(p, QStringLiteral("02")) && p.ClickNamed(QStringLiteral("cxButton1"))
                         && p.Reached(fnBelegeUebersichtKommissionieren),
                     qPrintable(p.Fehler));
            QCOMPARE(paneWidth(p), 0); // one area
            QVERIFY2(p.Back(fnHauptmenue) && mandant(p, QStringLiteral("01")) && p.ClickNamed(QStringLiteral("cxButton1"))
                         && p.Reached(fnBelegeUebersichtKommissionieren),
                     qPrintable(p.Fehler));
            QVERIFY2(paneWidth(p) >= least, qPrintable(QString::number(paneWidth(p))));
            auto *areas = qobject_cast<TBaseViewBelegeUebersicht *>(p.View())->tvDaBereich;
            QVERIFY(areas->isVisible() && areas->width() >= least - 10);
            QVERIFY(p.Back(fnHauptmenue));
        }
        QVERIFY(GetTarnApplGui() == nullptr);
        Programm p(server());
        QVERIFY2(login(p), qPrintable(p.Fehler));
        const int stored = GetTarnApplGui()->RegSettings()->ReadViewInteger(fnBelegeUebersichtKommissionieren,
                                                                            QStringLiteral("BereichWidth"), -1);
        QVERIFY2(stored >= least, qPrintable(QString::number(stored)));
        QVERIFY2(p.ClickNamed(QStringLiteral("cxButton1")) && p.Reached(fnBelegeUebersichtKommissionieren),
                 qPrintable(p.Fehler));
        QCOMPARE(paneWidth(p), stored);
    }
};

VAQ_TEST_MAIN(TestScanFokus)
#include "tst_scanfokus.moc"
