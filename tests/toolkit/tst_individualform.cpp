#include "VaqTestMain.h"

#include "os/TvaqRegistry.h"
#include "toolkit/forms/TvaqIndividualForm.h"

#include <QCloseEvent>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A registry over its own ini file.
class Registry
{
public:
    Registry()
        : registry(TvaqRegistry::CreateWithPathAppName(
              QStringLiteral("C:\\Programme\\vaq\\vaqTarn\\"), QStringLiteral("vaqTarn"),
              std::make_unique<QSettings>(dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat), false))
    {
    }
    TvaqRegistry *operator->() const { return registry.get(); }
    TvaqRegistry *get() const { return registry.get(); }
    int value(const QString &key, const QString &name) const { return registry->vaqReadInteger(key, name, -1); }
    void store(const QString &key, int left, int top, int width, int height, int state)
    {
        registry->vaqWriteInteger(key, QStringLiteral("Left"), left);
        registry->vaqWriteInteger(key, QStringLiteral("Top"), top);
        registry->vaqWriteInteger(key, QStringLiteral("Width"), width);
        registry->vaqWriteInteger(key, QStringLiteral("Height"), height);
        registry->vaqWriteInteger(key, QStringLiteral("WindowState"), state);
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<TvaqRegistry> registry;
};

class Form : public TvaqIndividualForm
{
public:
    explicit Form(TvaqRegistry *store = nullptr, QWidget *parent = nullptr)
        : TvaqIndividualForm(parent)
    {
        setObjectName(QStringLiteral("FormMain"));
        setWindowTitle(QStringLiteral("vaqTarn"));
        setvaqRegistry(store);
        setGeometry(40, 50, 320, 240);
    }
    int ready = 0;
    int paints = 0;
    int paintsAtReady = -1;

protected:
    void OnFormReady() override
    {
        ++ready;
        paintsAtReady = paints;
    }
    void paintEvent(QPaintEvent *) override { ++paints; }
};

QSize firstScreenSize()
{
    return QGuiApplication::screens().first()->geometry().size();
}

} // namespace

class TestIndividualForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Closing stores the placement under the form's key; the next show of a
    // form of that name brings it back.
    void placementSavedAndRestored_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("key");
        QTest::newRow("no suffix") << QString() << QStringLiteral("FormPositions\\FormMain");
        QTest::newRow("suffix") << QStringLiteral("2") << QStringLiteral("FormPositions\\FormMain_2");
    }
    void placementSavedAndRestored()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, key);
        Registry store;
        {
            Form form(store.get());
            form.setvaqFormSuffix(suffix);
            form.show();
            form.move(100, 120);
            form.resize(400, 300);
            QVERIFY(form.close());
        }
        QCOMPARE(store.value(key, QStringLiteral("Left")), 100);
        QCOMPARE(store.value(key, QStringLiteral("Top")), 120);
        QCOMPARE(store.value(key, QStringLiteral("Width")), 400);
        QCOMPARE(store.value(key, QStringLiteral("Height")), 300);
        QCOMPARE(store.value(key, QStringLiteral("WindowState")), 0);
        // The other spelling of the key stays empty.
        const QString other = suffix.isEmpty() ? key + QStringLiteral("_") : QStringLiteral("FormPositions\\FormMain");
        QVERIFY(!store->vaqOpenKey(other, false));

        Form again(store.get());
        again.setvaqFormSuffix(suffix);
        again.show();
        QCOMPARE(again.pos(), QPoint(100, 120));
        QCOMPARE(again.size(), QSize(400, 300));
    }

    // The placement is saved even when the close handler keeps the form open.
    void placementSavedWhenCloseRefused()
    {
        Registry store;
        Form form(store.get());
        connect(&form, &TvaqIndividualForm::OnClose, this, [](QCloseEvent *event) { event->ignore(); });
        form.show();
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(store.value(form.PlacementKey(), QStringLiteral("Width")), form.width());
    }

    void firstStartKeepsDesign()
    {
        Registry store;
        Form form(store.get());
        form.show();
        QCOMPARE(form.geometry(), QRect(40, 50, 320, 240));
        QCOMPARE(form.windowState(), Qt::WindowNoState);
        QVERIFY(store->vaqOpenKey(QStringLiteral("FormPositions"), false));
        QVERIFY(!store->vaqOpenKey(form.PlacementKey(), false));
    }

    // A placement outside every screen lands in the middle of the first
    // screen, with the stored size.
    void placementOffEveryScreen()
    {
        Registry store;
        store.store(QStringLiteral("FormPositions\\FormMain"), 9000, 7000, 301, 201, 0);
        Form form(store.get());
        form.show();
        const QSize screen = firstScreenSize();
        QCOMPARE(form.size(), QSize(301, 201));
        QCOMPARE(form.pos(), QPoint((screen.width() - 301) / 2, (screen.height() - 201) / 2));
    }

    // Size and position are assigned before the window state, so leaving
    // the maximised state returns to the stored geometry.
    void maximisedRoundTrip()
    {
        Registry store;
        store.store(QStringLiteral("FormPositions\\FormMain"), 60, 70, 350, 250, 2);
        Form form(store.get());
        form.show();
        QVERIFY(form.isMaximized());
        QVERIFY(form.close());
        QCOMPARE(store.value(form.PlacementKey(), QStringLiteral("WindowState")), 2);

        form.setWindowState(Qt::WindowNoState);
        QCOMPARE(form.pos(), QPoint(60, 70));
        QCOMPARE(form.size(), QSize(350, 250));
    }

    // Without a registry nothing is read or written; caption and ready call
    // still come. The caption grows once; the ready call comes from the event
    // loop once per show, not on a restore from minimised.
    void captionAndReadyPerShow_data()
    {
        QTest::addColumn<bool>("withRegistry");
        QTest::newRow("registry") << true;
        QTest::newRow("no registry") << false;
    }
    void captionAndReadyPerShow()
    {
        QFETCH(bool, withRegistry);
        Registry store;
        Form form(withRegistry ? store.get() : nullptr);
        form.setvaqShowVersionInCaption(true);
        const QString caption = QStringLiteral("vaqTarn - Version %1.%2.%3.%4")
                                    .arg(VAQ_VERSION_MAJOR)
                                    .arg(VAQ_VERSION_MINOR)
                                    .arg(VAQ_VERSION_PATCH)
                                    .arg(VAQ_VERSION_BUILD)
                                + (sizeof(void *) == 8 ? QStringLiteral(" 64-BIT") : QStringLiteral(" 32-BIT"));

        form.show();
        QCOMPARE(form.ready, 0); // posted, not called inside the show
        QCOMPARE(form.windowTitle(), caption);
        QTRY_COMPARE(form.ready, 1);

        form.hide();
        form.show();
        QCOMPARE(form.windowTitle(), caption);
        QTRY_COMPARE(form.ready, 2);

        form.setWindowState(Qt::WindowMinimized);
        form.setWindowState(Qt::WindowNoState);
        form.activateWindow();
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QCOMPARE(form.ready, 2);

        if (!withRegistry)
            QVERIFY(!store->vaqOpenKey(QStringLiteral("FormPositions"), false));
    }

    // A form inside another (a view) gets its ready call with every show,
    // but not when the window around it comes back from minimised.
    void embeddedFormReady()
    {
        QWidget window;
        Form view(nullptr, &window);
        window.show();
        QTRY_COMPARE(view.ready, 1);
        view.hide();
        view.show();
        QTRY_COMPARE(view.ready, 2);
        window.setWindowState(Qt::WindowMinimized);
        window.setWindowState(Qt::WindowNoState);
        QTest::qWait(20);
        QCOMPARE(view.ready, 2);
    }

    // The form is painted before its ready call, so that what the call starts runs behind
    // a drawn window: a window of its own, a view shown again inside its window, and a
    // view shown with its window.
    void paintedBeforeReady()
    {
        Form form;
        form.show();
        QTRY_COMPARE(form.ready, 1);
        QVERIFY(form.paintsAtReady > 0);

        QWidget window;
        window.resize(400, 300);
        Form view(nullptr, &window);
        window.show();
        QTRY_COMPARE(view.ready, 1);
        QVERIFY(view.paintsAtReady > 0);
        view.hide();
        view.paints = 0;
        view.show();
        QTRY_COMPARE(view.ready, 2);
        QVERIFY(view.paintsAtReady > 0);
    }

    // A window that is never exposed still gets its ready call: a minimised one at once,
    // another after a short wait. (Kept off screen, the window is never exposed.)
    void unpaintedFormReady_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<int>("within");
        QTest::newRow("minimised") << true << 300;
        QTest::newRow("not shown by the platform") << false << 2000;
    }
    void unpaintedFormReady()
    {
        QFETCH(bool, minimised);
        QFETCH(int, within);
        Form form;
        form.setAttribute(Qt::WA_DontShowOnScreen);
        minimised ? form.showMinimized() : form.show();
        QTRY_COMPARE_WITH_TIMEOUT(form.ready, 1, within);
    }

    void versionCaptionOff()
    {
        Form form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("vaqTarn"));
    }

    void scaling_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("toPPI");
        QTest::addColumn<int>("from");
        QTest::newRow("144 up") << 100 << 144 << 150 << 66;
        QTest::newRow("144 down") << 150 << 144 << 225 << 100;
        QTest::newRow("division first, truncated") << 196 << 120 << 244 << 156;
        QTest::newRow("96 is identity") << 197 << 96 << 197 << 197;
    }
    void scaling()
    {
        QFETCH(int, value);
        QFETCH(int, ppi);
        QFETCH(int, toPPI);
        QFETCH(int, from);
        QCOMPARE(TvaqIndividualForm::ScaleToPPI(value, ppi), toPPI);
        QCOMPARE(TvaqIndividualForm::ScaleFromPPI(value, ppi), from);
    }
};

VAQ_TEST_MAIN(TestIndividualForm)
#include "tst_individualform.moc"
