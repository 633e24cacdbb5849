/*
 * Drives the positions view end to end with keyboard and mouse, from a typed scan to the booked
 * quantity in the server's database. The one test builds a screen on the shared environment, which
 * has to be started before it and stopped after it. Each step waits for its navigation or for the
 * environment to settle, since the next one relies on the view or rows the last one brought.
 */
#include "VaqPositionenScreen.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/views/TViewBelegDetail.h"
#include "screens/views/TViewKommissionierenDetail.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "toolkit/grid/GridView.h"

#include <QApplication>

// The detail views as the positions view opens them from a scan.
class TestDetailAusScan : public QObject
{
    Q_OBJECT

private:
    vaqtest::PositionenEnv m_env;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(m_env.server().errorString())); }
    void cleanupTestCase() { m_env.stop(); }

    // A scanned receipt of 4712 on two places opens the picking view for position 10012; one
    // pack of 200 booked from the second place is written into the position, and the view
    // returns by itself.
    void pickingFromAScan()
    {
        vaqtest::PositionenScreen s(m_env);
        // The scan opens its target by view name, so the picking view has to be registered before
        // the position is opened.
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
        // The row is looked up by its lbs_id instead of a fixed index; a negative result means
        // that the place is not listed.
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
        // The booking has to settle before the database is read, or the old quantity could still
        // be there.
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.value(QStringLiteral("SELECT dap_mengeks FROM dapos WHERE dap_id = 10012")).toDouble(), 200.0);
    }
};

VAQ_TEST_MAIN(TestDetailAusScan)
#include "tst_detailausscan.moc"
