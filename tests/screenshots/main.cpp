// Saves one picture of the main form per state of the screens, against the test server, into a
// folder: scripts/screenshots.sh runs it on a virtual X server; CTest runs it offscreen. A
// state fails when its window grew past 1280 x 800, a control on it is too small to tap or a
// grid's fixed band is not wholly in view.
//
//     vaqScreenshots <folder> [state ...]    only the states named (all without)
//     vaqScreenshots --list                  the states with their descriptions
//
// The states are listed in ScreenshotStates.h (see there how a group adds its own).

#include "ScreenshotStates.h"
#include "VaqGridText.h"
#include "VaqTestClientSetup.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "os/VaqPlatform.h"
#include "screens/main/TFormMain.h"
#include "screens/main/VaqApplication.h"
#include "screens/main/VaqProgramSetup.h"
#include "toolkit/edit/TvaqcxDateEdit.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextStream>

namespace {

constexpr QSize cScreenSize(1280, 800);

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The first control on the form that is too small for a finger, as "name (class) W x H": a
// check box or radio button lower than 32 pixels, any other button, combo box or date edit
// lower than 40 (a button inside an edit counts with its edit), a button in a grid's row too.
QString TooSmallForAFinger(const QWidget &AForm)
{
    for (const QWidget *widget : AForm.findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        int least = 0;
        if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
            least = cTouchHoeheCheckBox;
        else if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const TvaqcxDateEdit *>(widget)
                 || (qobject_cast<const QAbstractButton *>(widget) && !qobject_cast<const QLineEdit *>(widget->parentWidget())))
            least = cTouchHoehe;
        if (widget->height() < least)
            return QStringLiteral("%1 (%2) %3 x %4")
                .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                .arg(widget->width())
                .arg(widget->height());
    }
    // The buttons in the rows of the grids.
    for (GridView *grid : AForm.findChildren<GridView *>()) {
        if (!grid->isVisible())
            continue;
        for (const vaqtest::GridButtonShown &button : vaqtest::shownButtons(grid))
            if (button.rect.height() < cTouchHoehe)
                return QStringLiteral("%1 in %2 %3 x %4")
                    .arg(button.column->objectName(), grid->objectName())
                    .arg(button.rect.width())
                    .arg(button.rect.height());
    }
    return QString();
}

// The cells of the grids' fixed bands that are not wholly in view (with the other bands
// scrolled to either end), as "grid: band column row N ..."; empty when all are.
QString FixedBandsCut(const QWidget &AForm)
{
    for (GridView *grid : AForm.findChildren<GridView *>()) {
        if (!grid->isVisible())
            continue;
        QScrollBar *bar = grid->horizontalScrollBar();
        const int before = bar->value();
        QStringList cut;
        for (const int end : {bar->minimum(), bar->maximum()}) {
            bar->setValue(end);
            QCoreApplication::processEvents();
            cut << vaqtest::fixedCellsOutOfView(grid);
        }
        bar->setValue(before);
        if (!cut.isEmpty())
            return grid->objectName() + QStringLiteral(": ") + cut.first()
                   + (cut.size() > 1 ? QStringLiteral(" (und %1 weitere)").arg(cut.size() - 1) : QString());
    }
    return QString();
}

// One state: a fresh main form, its steps, its picture at the window's real size. False when
// the state was not reached or the window grew past the screen.
bool Capture(const ScreenshotState &AState, const QString &AFile, TestAppServer &AServer)
{
    TFormMain form;
    form.resize(cScreenSize);
    form.show();
    form.activateWindow();
    ScreenshotContext context(form, AServer);
    const bool reached = AState.Steps(context);
    const QSize size = form.size();
    const bool saved = reached && form.grab(QRect(QPoint(0, 0), size)).save(AFile);
    const bool fits = size.width() <= cScreenSize.width() && size.height() <= cScreenSize.height();
    const QString tooSmall = reached ? TooSmallForAFinger(form) : QString();
    const QString fixedCut = reached ? FixedBandsCut(form) : QString();
    AServer.clearFaults();
    if (!reached)
        out() << "  FEHLER " << AState.Name << ": " << context.Error << Qt::endl;
    else if (!saved)
        out() << "  FEHLER " << AState.Name << ": nicht gespeichert: " << AFile << Qt::endl;
    else if (!fits)
        out() << "  FEHLER " << AState.Name << ": Fenster " << size.width() << " x " << size.height()
              << ", größer als " << cScreenSize.width() << " x " << cScreenSize.height() << ": "
              << QFileInfo(AFile).fileName() << Qt::endl;
    else if (!tooSmall.isEmpty())
        out() << "  FEHLER " << AState.Name << ": zu klein für den Finger: " << tooSmall << ": "
              << QFileInfo(AFile).fileName() << Qt::endl;
    else if (!fixedCut.isEmpty())
        out() << "  FEHLER " << AState.Name << ": festes Band nicht ganz sichtbar: " << fixedCut << ": "
              << QFileInfo(AFile).fileName() << Qt::endl;
    else
        out() << "  " << QFileInfo(AFile).fileName() << Qt::endl;
    return saved && fits && tooSmall.isEmpty() && fixedCut.isEmpty();
}

int Run(const QStringList &AArguments)
{
    const QList<ScreenshotState> states = AllScreenshotStates();
    if (AArguments.value(0) == u"--list") {
        for (const ScreenshotState &state : states)
            out() << state.Name << "\t" << state.Description << Qt::endl;
        return 0;
    }
    if (AArguments.isEmpty()) {
        out() << "Aufruf: vaqScreenshots <Ordner> [Zustand ...] | --list" << Qt::endl;
        return 2;
    }
    const QDir folder(AArguments.first());
    if (!QDir().mkpath(folder.path()))
        return 2;
    const QStringList wanted = AArguments.mid(1);

    // As the program starts; then the test server and a client ini naming it.
    VaqProgramSetup setup(false); // files stay closed while pictures are taken
    vaqtest::TestServerFixture server;
    if (!server.start()) {
        out() << "Testserver startet nicht: " << server.server().errorString() << Qt::endl;
        return 1;
    }
    vaqtest::ClientSetup client(server.iniPath());

    int failed = 0;
    for (qsizetype i = 0; i < states.size(); ++i) {
        const ScreenshotState &state = states.at(i);
        if (!wanted.isEmpty() && !wanted.contains(state.Name))
            continue;
        const QString file = folder.filePath(QStringLiteral("%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(state.Name));
        if (!Capture(state, file, server.server()))
            ++failed;
    }
    out() << "Bilder: " << QDir::toNativeSeparators(folder.absolutePath()) << Qt::endl;
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    vaqPinLocalTimeZone();
    VaqApplication application(argc, argv);
    vaqtest::prepareApplication();
    return RunVaqProgram([&] { return Run(application.arguments().mid(1)); });
}
