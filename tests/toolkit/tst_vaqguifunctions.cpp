#include "VaqTestMain.h"

#include "toolkit/os/TvaqGuiFunctions.h"
#include "os/VaqScreenScale.h"

#include <QLabel>

namespace {

// A control that reports the given logical pixels per inch.
class ControlAtPpi : public QWidget
{
public:
    explicit ControlAtPpi(int ppi) : m_ppi(ppi) {}

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return metric == PdmDpiX || metric == PdmDpiY ? m_ppi : QWidget::metric(metric);
    }

private:
    int m_ppi;
};

} // namespace

class TestVaqGuiFunctions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scale_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("scaled");
        QTest::newRow("96") << 30 << 96 << 30;
        QTest::newRow("120 cuts the fraction") << 30 << 120 << 37;
        QTest::newRow("144") << 30 << 144 << 45;
        QTest::newRow("negative toward zero") << -30 << 120 << -37;
        QTest::newRow("large value") << 40000000 << 192 << 80000000;
    }
    void scale()
    {
        QFETCH(int, value);
        QFETCH(int, ppi);
        QFETCH(int, scaled);
        QCOMPARE(vaqScaleForPpi(value, ppi), scaled);
    }

    // The control's own pixels per inch count, not the screen's.
    void scaleOfControl()
    {
        ControlAtPpi at120(120);
        ControlAtPpi at96(96);
        QCOMPARE(TvaqGuiFunctions::GetRealVallue4CurrentPPI(30, &at120), 37);
        QCOMPARE(TvaqGuiFunctions::GetRealVallue4CurrentPPI(30, &at96), 30);
        QCOMPARE(TvaqGuiFunctions::GetRealVallue4CurrentPPI(30, nullptr), 30);
    }

    void ownerFormVisible()
    {
        QVERIFY(!TvaqGuiFunctions::IsOwnerFormVisible(nullptr));

        QObject dataModule;
        QObject control(&dataModule);
        QVERIFY(!TvaqGuiFunctions::IsOwnerFormVisible(&control));

        QWidget form;
        QWidget panel(&form);
        QLabel edit(&panel);
        QVERIFY(!TvaqGuiFunctions::IsOwnerFormVisible(&edit));
        form.show();
        QVERIFY(TvaqGuiFunctions::IsOwnerFormVisible(&edit));
        form.hide();
        QVERIFY(!TvaqGuiFunctions::IsOwnerFormVisible(&edit));

        QLabel alone;
        alone.show();
        QVERIFY(!TvaqGuiFunctions::IsOwnerFormVisible(&alone));
    }
};

VAQ_TEST_MAIN(TestVaqGuiFunctions)
#include "tst_vaqguifunctions.moc"
