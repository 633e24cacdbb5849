#include "TvaqIndividualForm.h"

#include "os/TvaqFileFunctions.h"
#include "os/TvaqRegistry.h"
#include "util/VaqExceptionGuard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

const QString TvaqIndividualForm::cFormPositions = QStringLiteral("FormPositions");
const QString TvaqIndividualForm::cWindowState = QStringLiteral("WindowState");
const QString TvaqIndividualForm::cTop = QStringLiteral("Top");
const QString TvaqIndividualForm::cLeft = QStringLiteral("Left");
const QString TvaqIndividualForm::cHeight = QStringLiteral("Height");
const QString TvaqIndividualForm::cWidth = QStringLiteral("Width");

namespace {

// Stored ordinals: 0 normal, 1 minimised, 2 maximised.
int stateOrdinal(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & Qt::WindowMaximized)
        return 2;
    return 0;
}

Qt::WindowStates stateFromOrdinal(int ordinal)
{
    switch (ordinal) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

bool onAnyScreen(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().intersects(rect))
            return true;
    }
    return false;
}

} // namespace

TvaqIndividualForm::TvaqIndividualForm(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

QString TvaqIndividualForm::PlacementKey() const
{
    QString key = cFormPositions + QLatin1Char('\\') + objectName();
    if (!FvaqFormSuffix.isEmpty())
        key += QLatin1Char('_') + FvaqFormSuffix;
    return key;
}

int TvaqIndividualForm::ScaleToPPI(int AValue, int APPI)
{
    return static_cast<int>(AValue / 96.0 * APPI);
}

int TvaqIndividualForm::ScaleFromPPI(int AValue, int APPI)
{
    return static_cast<int>(static_cast<double>(AValue) / APPI * 96.0);
}

QString TvaqIndividualForm::BitnessSuffix()
{
    return sizeof(void *) == 8 ? QStringLiteral(" 64-BIT") : QStringLiteral(" 32-BIT");
}

void TvaqIndividualForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // restored from minimised: no new show

    Q_EMIT OnShow();
    RestorePlacement();
    if (!FFirstShowDone) {
        if (FvaqShowVersionInCaption) {
            const QString version = TvaqFileFunctions::GetFileVersion(QCoreApplication::applicationFilePath());
            setWindowTitle(windowTitle() + QStringLiteral(" - Version ") + version + BitnessSuffix());
        }
        FFirstShowDone = true;
    }
    // The pending paint first: a form inside a window on screen is painted now. Then the
    // ready call, queued: it runs from the event loop after this show has been handled.
    repaint();
    QMetaObject::invokeMethod(this, vaqGuarded(QStringLiteral("TvaqIndividualForm.WMFormReady"), [this] { WMFormReady(0); }),
                              Qt::QueuedConnection);
}

void TvaqIndividualForm::closeEvent(QCloseEvent *event)
{
    SavePlacement();
    Q_EMIT OnClose(event);
}

void TvaqIndividualForm::WMFormReady(int waitedMs)
{
    // A window is painted when the platform first exposes it, which may come after this
    // call. Wait for that a little, but never for a paint that may not come (a minimised
    // window gets none).
    constexpr int StepMs = 10;
    constexpr int MaxWaitMs = 500;
    const QWindow *handle = window()->windowHandle();
    const bool paintPending = isVisible() && handle && !handle->isExposed()
                              && !(window()->windowState() & Qt::WindowMinimized);
    if (paintPending && waitedMs < MaxWaitMs) {
        QTimer::singleShot(StepMs, this, vaqGuarded(QStringLiteral("TvaqIndividualForm.WMFormReady"),
                                                   [this, waitedMs] { WMFormReady(waitedMs + StepMs); }));
        return;
    }
    OnFormReady();
}

void TvaqIndividualForm::RestorePlacement()
{
    if (!FvaqRegistry)
        return;
    FvaqRegistry->VaqExpandRegPath(cFormPositions);
    const QString key = PlacementKey();
    const int top = FvaqRegistry->vaqReadInteger(key, cTop, y());
    const int left = FvaqRegistry->vaqReadInteger(key, cLeft, x());
    const int height = FvaqRegistry->vaqReadInteger(key, cHeight, this->height());
    const int width = FvaqRegistry->vaqReadInteger(key, cWidth, this->width());
    const int state = FvaqRegistry->vaqReadInteger(key, cWindowState, 0);

    // Position and size first, the window state last.
    move(left, top);
    resize(width, height);
    setWindowState(stateFromOrdinal(state));

    // A placement outside every screen (one removed since) goes to the middle
    // of the first screen; only its size counts, not its origin.
    if (!onAnyScreen(frameGeometry())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (!screens.isEmpty()) {
            const QSize first = screens.first()->geometry().size();
            move((first.width() - this->width()) / 2, (first.height() - this->height()) / 2);
        }
    }
}

void TvaqIndividualForm::SavePlacement()
{
    if (!FvaqRegistry)
        return;
    FvaqRegistry->VaqExpandRegPath(cFormPositions);
    const QString key = PlacementKey();
    FvaqRegistry->vaqWriteInteger(key, cWindowState, stateOrdinal(windowState()));
    FvaqRegistry->vaqWriteInteger(key, cTop, y());
    FvaqRegistry->vaqWriteInteger(key, cLeft, x());
    FvaqRegistry->vaqWriteInteger(key, cHeight, height());
    FvaqRegistry->vaqWriteInteger(key, cWidth, width());
}
