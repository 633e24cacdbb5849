#include "VaqTestMain.h"

#include "VaqTestInput.h"

#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxComboBox.h"
#include "toolkit/edit/TvaqcxDateEdit.h"
#include "toolkit/edit/TvaqcxRadioGroup.h"
#include "toolkit/os/TvaqGuiFunctions.h"
#include "os/VaqScreenScale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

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
    // The controls a finger taps, laid out as a screen does: a check box and the radio buttons
    // 32 high and hit at their edge, a combo box and the rows of its list 40 high, the date
    // edit 40 high with a button of its height that drops a calendar of finger-sized days.
    void touchSizes()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *check = new TvaqcxCheckBox(QStringLiteral("Erledigt"), &form);
        auto *radios = new TvaqcxRadioGroup(&form);
        radios->setColumns(2);
        radios->setItems({QStringLiteral("Alle"), QStringLiteral("Älter als Morgen")});
        radios->setItemIndex(0);
        auto *combo = new TvaqcxComboBox(&form);
        combo->addItems({QStringLiteral("01"), QStringLiteral("02")});
        auto *date = new TvaqcxDateEdit(&form);
        date->setFixedWidth(180);
        for (QWidget *widget : std::initializer_list<QWidget *>{check, radios, combo, date})
            layout->addWidget(widget, 0, Qt::AlignLeft);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QVERIFY2(check->height() >= 32, qPrintable(QString::number(check->height())));
        const QList<QRadioButton *> buttons = radios->findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 2);
        for (const QRadioButton *button : buttons)
            QVERIFY2(button->height() >= 32, qPrintable(QString::number(button->height())));
        QVERIFY2(combo->height() >= 40, qPrintable(QString::number(combo->height())));
        QVERIFY2(date->height() >= 40, qPrintable(QString::number(date->height())));
        QVERIFY(date->dropButton()->height() >= date->height() - 2);
        QVERIFY(date->dropButton()->width() >= date->height() - 2);

        vaqtest::tap(check, QPoint(check->width() - 2, 1));
        QVERIFY(check->isChecked());
        vaqtest::tap(buttons.at(1), QPoint(buttons.at(1)->width() - 2, 1));
        QCOMPARE(radios->itemIndex(), 1);

        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QVERIFY(combo->view()->visualRect(combo->model()->index(1, 0)).height() >= 40);
        combo->hidePopup();

        vaqtest::tap(date->dropButton(), date->dropButton()->rect().center());
        QTRY_VERIFY(qobject_cast<QCalendarWidget *>(QApplication::activePopupWidget()));
        QWidget *calendar = QApplication::activePopupWidget();
        QVERIFY(calendar->width() >= 320 && calendar->height() >= 320);
        calendar->close();
    }

    void touchDialogButtons()
    {
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Abschließen?"), QMessageBox::Yes | QMessageBox::No);
        TvaqGuiFunctions::SetTouchSize(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (const QAbstractButton *button : box.buttons()) {
            QVERIFY2(button->height() >= 40, qPrintable(QString::number(button->height())));
            QVERIFY2(button->width() >= 120, qPrintable(QString::number(button->width())));
        }
    }
};

VAQ_TEST_MAIN(TestVaqGuiFunctions)
#include "tst_vaqguifunctions.moc"
