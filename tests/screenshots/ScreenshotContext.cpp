/*
 * Drives the main form by sending key and mouse events to its window and waits for the form to
 * catch up. The waits end in WaitFor, which processes events until a condition holds or the time
 * is up, and returns false with a reason in Error. Steps can therefore be joined with &&, and a
 * chain stops at the first one that fails. LogIn builds on WaitForView and TypeLogin, and OpenTile
 * builds on LogIn, so both expect a form that still stands at its login view.
 */
#include "ScreenshotContext.h"

#include "VaqTestScreens.h"

#include "screens/framework/TDimmerForm.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/gui/TvaqTarnApplGui.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

ScreenshotContext::ScreenshotContext(TFormMain &AForm, TestAppServer &AServer) : Form(AForm), Server(AServer)
{
}

TvaqTarnApplGui *ScreenshotContext::Appl() const
{
    return GetTarnApplGui();
}

bool ScreenshotContext::WaitFor(const std::function<bool()> &ACondition, const QString &AWhat, int ATimeoutMs)
{
    if (QTest::qWaitFor(ACondition, ATimeoutMs))
        return true;
    // The first reason stays: a later wait that fails as a consequence does not replace it.
    if (Error.isEmpty())
        Error = QStringLiteral("nicht erreicht: %1").arg(AWhat);
    return false;
}

bool ScreenshotContext::WaitForView(TTarnViewName AView, int ATimeoutMs)
{
    // The current view is fetched again on each poll, since it may be null or change while the
    // form switches. Settle runs after a timeout too, but does not alter the result.
    const bool reached = WaitFor(
        [&] {
            const TvaqTarnBaseView *view = CurrentView();
            return view && view->ViewName() == AView && view->InitDone() && Form.AsyncWorkCount() <= 0;
        },
        TarnViewNameIdent(AView), ATimeoutMs);
    Settle();
    return reached;
}

bool ScreenshotContext::WaitBusy(int ATimeoutMs)
{
    // The work count alone is not enough, because the picture needs the dimmer on screen as well.
    const bool busy = WaitFor([&] { return Form.AsyncWorkCount() > 0 && Form.DimmerForm()->isVisible(); },
                              QStringLiteral("Arbeit läuft"), ATimeoutMs);
    Settle();
    return busy;
}

bool ScreenshotContext::WaitError(int ATimeoutMs)
{
    const bool shown = WaitFor([&] { return Form.FehlerMeldungsForm()->isVisible(); }, QStringLiteral("Fehlermeldung"),
                               ATimeoutMs);
    Settle();
    return shown;
}

void ScreenshotContext::Settle(int AMs)
{
    QTest::qWait(AMs);
}

void ScreenshotContext::Type(const QString &AText)
{
    // Keys go to the window, so the focused widget gets them. toLatin1 yields 0 for a character
    // outside Latin-1, so AText has to stay within that set.
    for (const QChar c : AText)
        QTest::keyClick(Form.windowHandle(), c.toLatin1());
}

void ScreenshotContext::Press(Qt::Key AKey)
{
    QTest::keyClick(Form.windowHandle(), AKey);
}

void ScreenshotContext::Tap(QWidget *AWidget)
{
    vaqtest::tap(AWidget);
}

bool ScreenshotContext::TypeLogin(const QString &AUser, const QString &APassword)
{
    auto *user = Find<QWidget>(QStringLiteral("edtUser"));
    // A condition that is never true with a timeout of 0 fails at once and serves only to put the
    // reason into Error.
    if (!user)
        return WaitFor([] { return false; }, QStringLiteral("Feld edtUser"), 0);
    // Only the user field is focused here. The password goes wherever Enter has moved the focus.
    user->setFocus();
    Type(AUser);
    Press(Qt::Key_Return);
    Type(APassword);
    Press(Qt::Key_Return);
    return true;
}

bool ScreenshotContext::LogIn(const QString &AUser, const QString &APassword)
{
    return WaitForView(TTarnViewName::fnLogin) && TypeLogin(AUser, APassword)
           && WaitForView(TTarnViewName::fnHauptmenue);
}

bool ScreenshotContext::OpenTile(const QString &ATile, TTarnViewName AView)
{
    if (!LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")))
        return false;
    auto *tile = Find<QWidget>(ATile);
    if (!tile)
        return WaitFor([] { return false; }, QStringLiteral("Kachel ") + ATile, 0);
    Tap(tile);
    return WaitForView(AView);
}

bool ScreenshotContext::DragScrollBar(QScrollBar *ABar, bool AToEnd)
{
    // A bar without a range cannot be dragged anywhere, so it is refused before any mouse event is
    // sent.
    if (!ABar || !ABar->isVisible() || ABar->maximum() <= ABar->minimum()) {
        Error = QStringLiteral("keine Bildlaufleiste");
        return false;
    }
    // The option is filled by hand, as QScrollBar's own initStyleOption is protected. The style
    // needs range, position and page step to place the handle.
    QStyleOptionSlider option;
    option.initFrom(ABar);
    option.subControls = QStyle::SC_All;
    option.orientation = ABar->orientation();
    option.minimum = ABar->minimum();
    option.maximum = ABar->maximum();
    option.sliderPosition = ABar->sliderPosition();
    option.sliderValue = ABar->value();
    option.singleStep = ABar->singleStep();
    option.pageStep = ABar->pageStep();
    if (ABar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    const QRect handle = ABar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, ABar);
    // Through the window, as a finger or the mouse reaches it.
    QWidget *window = ABar->window();
    const QPoint from = ABar->mapTo(window, handle.center());
    // The drag aims 50 pixels beyond the bar so that it surely reaches the end: a horizontal bar
    // 300 wide gives x = 350, or -50 for the way back. The other coordinate stays at the handle's
    // centre.
    const QPoint past = AToEnd ? QPoint(ABar->width() + 50, ABar->height() + 50) : QPoint(-50, -50);
    const QPoint to = ABar->mapTo(window, ABar->orientation() == Qt::Horizontal ? QPoint(past.x(), handle.center().y())
                                                                              : QPoint(handle.center().x(), past.y()));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    // Each point is reckoned from the start, so rounding does not add up. With 330 pixels to go,
    // step 1 moves 33 and step 10 lands exactly on the release point.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window->windowHandle(), from + (to - from) * step / 10);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
    const int target = AToEnd ? ABar->maximum() : ABar->minimum();
    return WaitFor([&] { return ABar->value() == target; }, QStringLiteral("Bildlaufleiste am Rand"), 2000);
}
