#include "VaqPositionenScreen.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/views/TViewBelegDetail.h"
#include "screens/views/TViewBelegeVersandartikel.h"
#include "screens/views/TViewKommissionierenDetail.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/grid/GridView.h"

#include <QApplication>

// The views as the positions view opens them.
class TestAusDenPositionen : public vaqtest::PositionenTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // A scanned receipt of 4712 on two places opens the picking view for position 10012; one
    // pack of 200 booked from the second place is written into the position, and the view
    // returns by itself.
    void pickingFromAScan()
    {
        vaqtest::PositionenScreen s(m_env);
        s.registry.RegisterView(TTarnViewName::fnBelegePositionenKommissionierenDetail,
                                TvaqTarnBaseView::ViewClassOf<TViewKommissionierenDetail>());
        QVERIFY(s.open(1001));
        QVERIFY(s.navigate([] {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01040063813339483100000005105002"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }));
        auto *detail = qobject_cast<TViewKommissionierenDetail *>(s.manager.Currentview());
        QVERIFY(detail);
        QVERIFY(m_env.settled());
        TFrameLbsAbgangBuchen *frame = detail->FrameLbsAbgangBuchen1;
        const int row = vaqtest::tableRowOf(GetTarnLagerModel()->memLbsAbgangList, QStringLiteral("lbs_id"), 10);
        QVERIFY(row >= 0);
        QTest::mouseClick(frame->tvLbsAbgangList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(frame->tvLbsAbgangList, frame->tvLbsAbgangList_Bearbeiten, row));
        QVERIFY(frame->EingabeAktiv());
        QVERIFY(s.navigate([] {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }));
        QVERIFY(s.view());
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.value(QStringLiteral("SELECT dap_mengeks FROM dapos WHERE dap_id = 10012")).toDouble(), 200.0);
    }

    // "Versandartikel" in the positions view opens the shipping articles; a button inserts the
    // article into the open document and the positions view shows it on its return.
    void shippingFromThePositionsView()
    {
        vaqtest::PositionenScreen s(m_env);
        s.registry.RegisterView(TTarnViewName::fnBelegeVersandartikel,
                                TvaqTarnBaseView::ViewClassOf<TViewBelegeVersandartikel>());
        QVERIFY(s.open(1001));
        QVERIFY(s.navigate([&] { s.view()->btnVersandartikel->click(); }));
        auto *versand = qobject_cast<TViewBelegeVersandartikel *>(s.manager.Currentview());
        QVERIFY(versand);
        QVERIFY(versand->edtGewicht->hasFocus());
        QTest::keyClicks(versand->edtGewicht, QStringLiteral("2,5"));
        QVERIFY(s.navigate([&] { QTest::mouseClick(versand->VersandButtons().value(1), Qt::LeftButton); }));
        QVERIFY(s.view());
        QVERIFY(m_env.settled());
        Table *positionen = s.view()->BelegModel()->memDaPos;
        QVERIFY(positionen->locate(QStringLiteral("dap_sort"), 99998));
        QCOMPARE(positionen->field(QStringLiteral("dap_artnr"))->asString(), QStringLiteral("9002"));
        QCOMPARE(positionen->field(QStringLiteral("dap_gewichtks"))->asFloat(), 2.5);
    }
};

VAQ_TEST_MAIN(TestAusDenPositionen)
#include "tst_ausdenpositionen.moc"
