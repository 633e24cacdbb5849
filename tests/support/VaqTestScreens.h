#pragma once

#include "screens/framework/TvaqTarnViewManager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class TestAppServer;
class TvaqTarnApplGui;

namespace vaqtest {

// The program's screens against a server, without the main form: the client ini beside the
// executable names AServerUrl, the global GUI application object is made on it, the program's
// view registrations fill the global registry and every other view name gets a FakeTarnView
// (object name: the view name's ident). The views lie in an active, shown container of
// 1280 x 800. The process-wide automatic mode starts empty again. Needs a TGuiSystem.
// Everything goes with the harness: views, shared models, application object, ini, registry.
//
//     ScreenHarness h(fixture.url(), fixture.key(), fixture.server().certificatePath());
//     h.manager->ShowInitView();
//     QVERIFY(h.waitFinished(TTarnViewName::fnLogin));
class ScreenHarness
{
public:
    ScreenHarness(const QUrl &AServerUrl, const QByteArray &AKey, const QString &ACaFile);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    QWidget container;
    std::unique_ptr<TvaqTarnViewManager> manager = std::make_unique<TvaqTarnViewManager>();
    TvaqTarnApplGui *appl = nullptr;
    // Status messages as the main form gets them ("I:", "W:", "E:" + short + "|" + long) and
    // the client label it shows on every user change ("Mandant: 02").
    QStringList seq;
    // Names of the views whose show was reported finished, in order.
    QList<TTarnViewName> finished;

    template <class TView>
    TView *current() const
    {
        return qobject_cast<TView *>(manager->Currentview());
    }
    // Waits until AView is current and its show has been reported finished ACount times in all.
    bool waitFinished(TTarnViewName AView, int ACount = 1, int ATimeoutMs = 15000);
    qsizetype finishedCount(TTarnViewName AView) const { return finished.count(AView); }

private:
    TvaqTarnViewRegistry FSavedRegistry;
};

// A finger tap (touch press and release) on the middle of AWidget.
void tap(QWidget *AWidget);
// Types AText key by key into whatever has the focus, as a keyboard-wedge scanner does.
void typeIntoFocus(const QString &AText);
// One key into whatever has the focus.
void keyIntoFocus(Qt::Key AKey);

// The command names of the server's request log, in order.
QStringList commandNames(const TestAppServer &AServer);

// A loopback HTTPS address where nothing listens.
QUrl closedPortUrl();

} // namespace vaqtest
