#include "VaqTestMain.h"

#include "screens/framework/TDimmerForm.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QHBoxLayout>
#include <QPointingDevice>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// A window whose view container holds a button, with both overlays over the container.
struct Screen
{
    QWidget window;
    QWidget *header = new QWidget(&window);
    QWidget *container = new QWidget(&window);
    QPushButton *viewButton = new QPushButton(QStringLiteral("Buchen"), container);
    TDimmerForm *dimmer = new TDimmerForm(container);
    TvaqTarnFehlerMeldungForm *fehler = new TvaqTarnFehlerMeldungForm(container);
    int viewClicks = 0;

    Screen()
    {
        auto *layout = new QVBoxLayout(&window);
        header->setFixedHeight(90);
        layout->addWidget(header);
        layout->addWidget(container, 1);
        (new QVBoxLayout(container))->addWidget(viewButton);
        viewButton->setMinimumHeight(300);
        QObject::connect(viewButton, &QPushButton::clicked, [this] { ++viewClicks; });
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QPoint inWindow(const QWidget *widget) const { return widget->mapTo(&window, widget->rect().center()); }
    // Through the window, so the event goes to whatever lies on top at that point.
    void click(const QWidget *widget)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(widget));
    }
    void tap(const QWidget *widget)
    {
        const QPoint point = inWindow(widget);
        QTest::touchEvent(&window, touchScreen()).press(0, point, &window);
        QTest::touchEvent(&window, touchScreen()).release(0, point, &window);
    }
};

// Records the handler calls of one Display.
struct HandlerLog
{
    QList<bool> calls;
    TDimmerForm::TDisplayHandler handler()
    {
        return [this](bool showing) { calls << showing; };
    }
};

// Key presses as the main form's key preview (an application event filter) sees them.
class KeyPreview : public QObject
{
public:
    QList<int> keys;
    QObject *target = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == target && event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
};

// A focused edit with its own Enter handling, a second edit and the number pad.
struct Pad
{
    QWidget window;
    TvaqcxTextEdit *edit = new TvaqcxTextEdit(&window);
    TvaqNumblockFrame *pad = new TvaqNumblockFrame(&window);
    QList<int> editKeys;

    Pad()
    {
        auto *layout = new QHBoxLayout(&window);
        edit->vaqProperties()->setReturnAsTab(false);
        layout->addWidget(edit);
        layout->addWidget(new TvaqcxTextEdit(&window));
        pad->setMinimumSize(240, 300);
        layout->addWidget(pad);
        QObject::connect(edit->vaqSignals(), &VaqEditSignals::OnKeyDown,
                         [this](int &key, Qt::KeyboardModifiers) { editKeys << key; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
    }
    QPushButton *button(const QString &caption) const
    {
        for (QPushButton *candidate : pad->findChildren<QPushButton *>())
            if (candidate->text() == caption)
                return candidate;
        return nullptr;
    }
    void press(const QString &caption) { QTest::mouseClick(button(caption), Qt::LeftButton); }
};

} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dimmerDisplayAndFit()
    {
        Screen screen;
        HandlerLog log;
        screen.dimmer->Display(true, log.handler());
        screen.dimmer->Display(true, log.handler());
        QVERIFY(screen.dimmer->isVisible());
        QCOMPARE(screen.dimmer->geometry(), screen.container->rect());
        screen.window.resize(1000, 760);
        QTRY_COMPARE(screen.dimmer->geometry(), screen.container->rect());

        screen.dimmer->Display(false, log.handler());
        QVERIFY(!screen.dimmer->isVisible());
        screen.dimmer->Display(false, log.handler());
        QCOMPARE(log.calls, QList<bool>({true, true, false, false}));

        // Over a window of its own it leaves its top margin free.
        TDimmerForm overWindow(&screen.window);
        overWindow.setMarginTop(90);
        overWindow.Display(true);
        QCOMPARE(overWindow.geometry(), QRect(0, 90, screen.window.width(), screen.window.height() - 90));
    }

    void coveredControlsIgnoreClicksAndTaps()
    {
        Screen screen;
        screen.dimmer->Display(true);
        screen.click(screen.viewButton);
        screen.tap(screen.viewButton);
        QCOMPARE(screen.viewClicks, 0);

        screen.dimmer->Display(false);
        screen.click(screen.viewButton);
        screen.tap(screen.viewButton);
        QCOMPARE(screen.viewClicks, 2);
    }

    // A second error replaces text and handler; a busy start after it does not cover its OK;
    // one tap on OK calls the kept handler once and closes the overlay.
    void errorOverlay()
    {
        Screen screen;
        HandlerLog first;
        HandlerLog second;
        screen.fehler->Display(true, first.handler(), QStringLiteral("Erster Fehler"));
        screen.fehler->Display(true, second.handler(), QStringLiteral("vaqAppServer Connect \r\n <b>nicht</b> erreichbar"));
        screen.dimmer->Display(true);
        QCOMPARE(screen.fehler->lblMeldungstext->text(), QStringLiteral("vaqAppServer Connect \r\n <b>nicht</b> erreichbar"));
        QCOMPARE(screen.fehler->lblMeldungstext->textFormat(), Qt::PlainText);

        screen.tap(screen.fehler->btnOk);
        QVERIFY(!screen.fehler->isVisible());
        QVERIFY(screen.dimmer->isVisible());
        QCOMPARE(first.calls, QList<bool>({true}));
        QCOMPARE(second.calls, QList<bool>({true, false}));

        screen.fehler->Display(true, second.handler(), QStringLiteral("Dritter Fehler"));
        screen.click(screen.fehler->btnOk);
        QVERIFY(!screen.fehler->isVisible());
        QCOMPARE(second.calls, QList<bool>({true, false, true, false}));
    }

    void padTypesIntoTheFocusedEdit()
    {
        Pad pad;
        KeyPreview preview;
        preview.target = pad.edit;
        qApp->installEventFilter(&preview);
        for (const char *caption : {"1", "2", ",", "5", "<"})
            pad.press(QString::fromLatin1(caption));
        qApp->removeEventFilter(&preview);
        QCOMPARE(pad.edit->text(), QStringLiteral("12,"));
        QVERIFY(pad.edit->hasFocus());
        QCOMPARE(preview.keys, QList<int>({Qt::Key_1, Qt::Key_2, Qt::Key_Comma, Qt::Key_5, Qt::Key_Backspace}));
        QVERIFY(pad.pad->pBaseFrameContainer->isEnabled());
    }

    void padClearAndOkReachEscapeAndEnter()
    {
        Pad pad;
        pad.press(QStringLiteral("-"));
        pad.press(QStringLiteral("CL"));
        pad.press(QStringLiteral("OK"));
        QCOMPARE(pad.editKeys, QList<int>({Qt::Key_Minus, Qt::Key_Escape, Qt::Key_Return}));
        QCOMPARE(pad.edit->text(), QStringLiteral("-"));
        QVERIFY(pad.edit->hasFocus());
    }

    void padTapWorksLikeAClick()
    {
        Pad pad;
        QPushButton *seven = pad.button(QStringLiteral("7"));
        const QPoint point = seven->mapTo(&pad.window, seven->rect().center());
        QTest::touchEvent(&pad.window, touchScreen()).press(0, point, &pad.window);
        QTest::touchEvent(&pad.window, touchScreen()).release(0, point, &pad.window);
        QCOMPARE(pad.edit->text(), QStringLiteral("7"));
        QVERIFY(pad.edit->hasFocus());
    }
};

VAQ_TEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
