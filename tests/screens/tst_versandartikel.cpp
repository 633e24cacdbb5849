/*
 * Runs the shipping article view against a test server and checks what a user sees and what
 * reaches the database. Each test finds the view already opened from the positions view, so a
 * saved article shows itself as a return there, while a refused one leaves the view in place.
 * Input goes in by mouse, number pad, typed keys and taps; the outcome is read from the logged
 * commands, the sequence of messages and the rows in dapos. The server fixture serves the whole
 * run, whereas the document model and the view host are made anew for each test.
 */
#include "VaqTestGui.h"
#include "VaqTestMain.h"
#include "VaqTestScreens.h"
#include "VaqViewHost.h"

#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewBelegeVersandartikel.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>

namespace {

// The document that init() opens and whose rows eingefuegt() reads; both must use the same key or
// the inserted row would not be found.
const int cKopf = 1001;

using Rows = QList<TVersandArtikel>;
using Gruppen = QList<TVersandGruppe>;

// The texts are derived from the arguments: row("1", "A") gets "Bez 1" and "Gruppe A". The
// captions expected in gruppen_data() depend on this pattern.
TVersandArtikel row(const QString &AArtNr, const QString &AGruppe)
{
    return {AArtNr, QStringLiteral("Bez ") + AArtNr, QString(), AGruppe, QStringLiteral("Gruppe ") + AGruppe};
}

} // namespace

class TestVersandartikel : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    std::unique_ptr<TvaqTarnModelBelege> m_model;
    // Declared after the model, so it is also destroyed before it; the view's cargo holds only a
    // raw pointer to the model.
    std::unique_ptr<vaqtest::ViewHost> m_host;

    TViewBelegeVersandartikel *view() const { return m_host->current<TViewBelegeVersandartikel>(); }
    // Shows the view with a fresh cargo. The model is lent, not handed over, so it has to outlive
    // the view. Tests call this again after the view has gone back to the positions.
    bool zeigen()
    {
        auto cargo = std::make_shared<TvaqTarnCargoParamsVersandArtikel>();
        cargo->BelegeModel = m_model.get();
        return m_host->showFrom(TTarnViewName::fnBelegeVersandartikel, cargo);
    }
    // The order is that of the object tree, not of the positions on the screen.
    QStringList captions() const
    {
        QStringList texts;
        for (auto *label : view()->ScrollBoxButtons->widget()->findChildren<TvaqcxLabel *>())
            texts << label->text();
        return texts;
    }
    QStringList artikel() const
    {
        QStringList numbers;
        for (TvaqcxButton *button : view()->VersandButtons())
            numbers << button->vaqCargo;
        return numbers;
    }
    // Gives null for a number that has no button, so ask only for articles of the current client.
    TvaqcxButton *button(const QString &AArtNr) const
    {
        for (TvaqcxButton *b : view()->VersandButtons())
            if (b->vaqCargo == AArtNr)
                return b;
        return nullptr;
    }
    // Clicks the pad button whose caption equals each character: "1,5" becomes clicks on 1, comma
    // and 5. A character without such a button is passed over silently. The target field has to be
    // clicked first.
    void pad(const QString &AKeys)
    {
        for (const QChar key : AKeys)
            for (QPushButton *b : view()->Numblock->findChildren<QPushButton *>())
                if (b->text() == QString(key))
                    QTest::mouseClick(b, Qt::LeftButton);
    }
    // Recognises the inserted rows by their dap_sort value; cleanup() deletes by the same value,
    // so the two statements must agree.
    QList<QVariantList> eingefuegt()
    {
        return m_gui.server().query(QStringLiteral("SELECT dap_artnr, dap_menge, dap_mengeks, dap_gewicht, "
                                                   "dap_gewichtks FROM dapos WHERE dap_dakid = ? AND dap_sort = 99998"),
                                    {cKopf});
    }
    // As the main menu switches: another client for the user, the master data loaded again.
    bool mandant(const TvaqTarnUserInfoRec &AUser)
    {
        m_gui.appl()->UserInfo()->SetUserInfo(AUser);
        // Stays empty until the load answers. That way a failed load ends the wait at once and
        // returns false, instead of looking like one still running.
        std::optional<bool> loaded;
        GetTarnDatenModel()->InitAsync([&](bool ok) { loaded = ok; });
        return QTest::qWaitFor([&] { return loaded.has_value(); }, 15000) && *loaded && m_gui.waitIdle();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_gui.start(), qPrintable(m_gui.error())); }
    void cleanupTestCase() { m_gui.stop(); }
    void init()
    {
        m_model = vaqtest::openBelegeModel(m_gui.appl(), TvaqDaBereichTyp::dbtKommissionieren, cKopf, 10011);
        QVERIFY(m_model);
        // The positions view is the starting point, and the one waitBack() expects after an
        // insert.
        m_host = std::make_unique<vaqtest::ViewHost>(TTarnViewName::fnBelegePositionenKommissionieren);
        m_host->registry.RegisterView(TTarnViewName::fnBelegeVersandartikel,
                                      TvaqTarnBaseView::ViewClassOf<TViewBelegeVersandartikel>());
        QVERIFY(zeigen());
        // The showing has to be finished before the reset, so that the test sees only the commands
        // and messages it causes itself.
        QVERIFY(m_gui.waitIdle());
        m_gui.reset();
    }
    void cleanup()
    {
        // The view goes before the model it points to. The inserted rows go too, because
        // secondTap() counts them and must start from none.
        m_host.reset();
        m_model.reset();
        m_gui.server().query(QStringLiteral("DELETE FROM dapos WHERE dap_sort = 99998"));
    }

    void gruppen_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Gruppen>("gruppen");
        const auto a1 = row("1", "A"), a2 = row("2", "A"), b3 = row("3", "B"), a4 = row("4", "A");
        QTest::newRow("none") << Rows{} << Gruppen{};
        QTest::newRow("one group in table order") << Rows{a2, a1} << Gruppen{{"Gruppe A", {a2, a1}}};
        // A group is a run of neighbouring rows, not a collection over the whole table: A, A, B, A
        // gives three groups, the last holding only article 4.
        QTest::newRow("a group that comes back gets a second caption")
            << Rows{a1, a2, b3, a4} << Gruppen{{"Gruppe A", {a1, a2}}, {"Gruppe B", {b3}}, {"Gruppe A", {a4}}};
        QTest::newRow("an empty group is a group too")
            << Rows{row("1", ""), a2} << Gruppen{{"Gruppe ", {row("1", "")}}, {"Gruppe A", {a2}}};
    }
    void gruppen()
    {
        QFETCH(Rows, rows);
        QTEST(TViewBelegeVersandartikel::VersandGruppen(rows), "gruppen");
    }

    // The master data's three shipping articles of client 01 share one group; each button
    // carries both description lines and its article number.
    void buttonsOfTheMasterData()
    {
        QCOMPARE(captions(), QStringList{"Verpackung"});
        QCOMPARE(artikel(), (QStringList{"9001", "9002", "9010"}));
        QCOMPARE(button("9001")->text(), QStringLiteral("Versandkarton gross\n600x400x400 mm"));
        QCOMPARE(button("9001")->size(), QSize(160, 70));
        QCOMPARE(button("9010")->text(), QStringLiteral("Fuellmaterial\nPapierpolster, Rolle"));
        QVERIFY(!view()->gbFunktionenOben->isVisible());
        QVERIFY(!view()->gbFunktionenUnten->isVisible());
        QVERIFY(view()->Numblock->isVisible());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("gewicht");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("quantity 0") << "0" << "1" << "E:Menge darf nicht 0 sein";
        QTest::newRow("quantity negative") << "-1" << "1" << "E:Menge darf nicht negativ sein";
        QTest::newRow("weight 0") << "1" << "0" << "E:Gewicht darf nicht 0 sein";
        QTest::newRow("weight negative") << "1" << "-2" << "E:Gewicht darf nicht negativ sein";
        // Both values are wrong here, and only the quantity's message is expected: the quantity is
        // checked first and the weight is then not reported.
        QTest::newRow("quantity first") << "0" << "-2" << "E:Menge darf nicht 0 sein";
    }
    // Typed into the fields (each click selects the field's text), then a tap on a button:
    // the message, no request, the view stays.
    void refused()
    {
        QFETCH(QString, menge);
        QFETCH(QString, gewicht);
        QTest::mouseClick(view()->edtMenge, Qt::LeftButton);
        // Typing replaces the text only once it is selected. Without the wait, a typed 0 could be
        // added to the 1 already in the field and the quantity would no longer be 0.
        QTRY_COMPARE(view()->edtMenge->selectedText(), view()->edtMenge->text());
        vaqtest::typeIntoFocus(menge);
        QTest::mouseClick(view()->edtGewicht, Qt::LeftButton);
        QTRY_COMPARE(view()->edtGewicht->selectedText(), view()->edtGewicht->text());
        vaqtest::typeIntoFocus(gewicht);
        vaqtest::tap(button("9001"));
        QVERIFY(m_gui.waitIdle());
        // Leaves a late message or request time to turn up before the checks for their absence.
        QTest::qWait(50);
        // The whole sequence is compared, so a second message would fail the test as well.
        QTEST(m_gui.seq.join(QLatin1Char('|')), "meldung");
        QVERIFY(m_gui.commands().isEmpty());
        QVERIFY(view());
    }

    // 2 and 1,5 on the number pad: one insert of the article with both, back to the positions
    // view. The next show starts again with 1 and 0, the weight selected.
    void insertedFromTheNumberPad()
    {
        QTest::mouseClick(view()->edtMenge, Qt::LeftButton);
        QTRY_COMPARE(view()->edtMenge->selectedText(), view()->edtMenge->text());
        pad(QStringLiteral("2"));
        QTest::mouseClick(view()->edtGewicht, Qt::LeftButton);
        QTRY_COMPARE(view()->edtGewicht->selectedText(), view()->edtGewicht->text());
        pad(QStringLiteral("1,5"));
        vaqtest::tap(button("9002"));
        QVERIFY(m_host->waitBack());
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(m_gui.commands().count(QStringLiteral("DaPosInsert")), 1);
        // Each value is expected in two columns: quantity 2 in dap_menge and dap_mengeks, weight
        // 1.5 in dap_gewicht and dap_gewichtks.
        QCOMPARE(eingefuegt(), (QList<QVariantList>{{"9002", 2.0, 2.0, 1.5, 1.5}}));

        QVERIFY(zeigen());
        QCOMPARE(view()->edtMenge->value(), 1.0);
        QCOMPARE(view()->edtGewicht->value(), 0.0);
        QVERIFY(view()->edtGewicht->hasFocus());
        QCOMPARE(view()->edtGewicht->selectedText(), view()->edtGewicht->text());
        // Typed without a click first: the result is exactly "3" only if the old text was selected
        // and gets replaced.
        vaqtest::typeIntoFocus(QStringLiteral("3"));
        QCOMPARE(view()->edtGewicht->text(), QStringLiteral("3"));
    }

    void secondTap_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("duringInsert");
        QTest::newRow("saved, second tap during the look-up") << false << false;
        QTest::newRow("saved, second tap during the insert") << false << true;
        QTest::newRow("refused, second tap during the look-up") << true << false;
        QTest::newRow("refused, second tap during the insert") << true << true;
    }
    // A second tap while an insert is on its way does nothing: one look-up, one insert, and
    // only the insert's own outcome (back to the positions, or its error and the view stays).
    void secondTap()
    {
        QFETCH(bool, refused);
        QFETCH(bool, duringInsert);
        // The weight starts at 0, which would be refused before any request; the quantity's
        // starting value of 1 can stay.
        QTest::mouseClick(view()->edtGewicht, Qt::LeftButton);
        vaqtest::typeIntoFocus(QStringLiteral("2"));
        ServerFault fault;
        // With kind None the insert succeeds and is merely late; the delay keeps it open long
        // enough for the second tap to fall into it.
        fault.kind = refused ? ServerFault::Kind::ErrorEnvelope : ServerFault::Kind::None;
        fault.command = QStringLiteral("DaPosInsert");
        fault.delayMs = 300;
        m_gui.server().addFault(fault);
        vaqtest::tap(button("9001"));
        // Waits until the server has logged the insert. Without this wait the second tap follows
        // the first directly, during the look-up.
        if (duringInsert)
            QTRY_VERIFY(!m_gui.server().requests(QStringLiteral("DaPosInsert")).isEmpty());
        vaqtest::tap(button("9001"));
        QVERIFY(m_gui.waitIdle(2));
        QTest::qWait(100);
        QVERIFY(m_gui.waitIdle());
        // The full list is compared, so a second tap that got through would show as an extra
        // command.
        QCOMPARE(m_gui.commands(), (QStringList{"GetArtikelInfos", "DaPosInsert"}));
        const QStringList errors = m_gui.seq.filter(QRegularExpression(QStringLiteral("^E:")));
        if (refused) {
            QCOMPARE(errors, QStringList{"E:Fehler beim speichern der Position"});
            QVERIFY(view());
            QVERIFY(eingefuegt().isEmpty());
        } else {
            QCOMPARE(errors, QStringList{});
            QVERIFY(m_host->waitBack());
            QCOMPARE(eingefuegt().size(), 1);
        }
    }

    // After a switch to client 02 the next show has that client's shipping articles.
    void anotherClientsButtons()
    {
        const TvaqTarnUserInfoRec lager1 = m_gui.appl()->UserInfo()->UserInfoRec();
        TvaqTarnUserInfoRec chef = lager1;
        chef.UserId = 20; // may work in both clients
        chef.UserName = QStringLiteral("CHEF");
        chef.Mandant = QStringLiteral("02");
        QVERIFY(mandant(chef));
        // The fixture is shared by all tests, and the others expect client 01's articles. The
        // guard switches back even when a check below ends the test early.
        const auto zurueck = qScopeGuard([this, lager1] { QVERIFY(mandant(lager1)); });
        // Leaves the view first, so that the following show has to build its buttons for the new
        // client.
        m_host->manager.ShowLastView();
        QVERIFY(m_host->waitBack());
        QVERIFY(zeigen());
        QCOMPARE(artikel(), (QStringList{"9101", "9102"}));
        QCOMPARE(captions(), QStringList{"Paket"});
        // The ampersand is shown, not taken as a shortcut mark.
        QCOMPARE(button("9102")->text(), QStringLiteral("Spedition\nPalette && Stueckgut"));
    }
};

VAQ_TEST_MAIN(TestVersandartikel)
#include "tst_versandartikel.moc"
