/*
 * Drives the camera frames mostly without a device and checks which photos they hand on, which
 * messages they report and in what order they use the camera. The base frame is tested through a
 * subclass that replaces its camera operations, the Qt frame through a fake source passed in
 * before initialisation. Window hosts either kind and collects the photos from the frame's
 * callback. The usual order is InitAsync, StartCamera, then "Speichern". The tests share one
 * application object, whose messages go to m_log, emptied before each test.
 */
#include "VaqTestMain.h"

#include "FakeCameraSource.h"
#include "VaqTestAppl.h"
#include "VaqTestInput.h"
#include "core/base/TvaqTarnLogCore.h"
#include "screens/frames/TvaqTarnCameraQtFrame.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/main/TarnViewRegistration.h"
#include "screens/views/TvaqTarnCameraView.h"
#include "screens/views/TvaqTarnDvwArtikelView.h"
#include "screens/views/TvaqTarnDvwGefallView.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using vaqtest::Input;

namespace {

// A camera whose capture the test scripts; it notes every operation the base frame asks of it.
class ScriptedFrame : public TvaqTarnCameraBaseFrame
{
public:
    // Compared as a whole list, so a missing, additional or misplaced operation fails the test.
    QStringList Calls;
    // Returns whether the capture succeeded and may fill the image. Left empty, the base class's
    // own capture runs.
    std::function<bool(QImage &)> Capture;

protected:
    void DoCameraInit() override { Calls << QStringLiteral("init"); }
    void DoCameraPlay() override { Calls << QStringLiteral("play"); }
    void DoCameraStop() override { Calls << QStringLiteral("stop"); }
    bool DoCameraCapture(QImage &ABitmap) override
    {
        // Noted before the script runs, so that a capture that throws is listed too.
        Calls << QStringLiteral("capture");
        return Capture ? Capture(ABitmap) : TvaqTarnCameraBaseFrame::DoCameraCapture(ABitmap);
    }
};

// A frame in a window of its own, the photos it hands on and the status messages.
template<class TFrame>
struct Window
{
    QWidget window;
    // Created without a parent; adding it to the layout makes it a child of window, which then
    // deletes it.
    TFrame *frame = new TFrame;
    QList<QImage> photos;

    Window()
    {
        (new QVBoxLayout(&window))->addWidget(frame);
        window.resize(800, 600);
        // A deep copy, so a stored photo shares no pixels with the image the frame passed. The
        // lambda holds this, so a Window has to stay where it was built.
        frame->OnBildUebernehmenFinished = [this](const QImage &photo) { photos << photo.copy(); };
    }
    bool show()
    {
        // Mouse and touch input and grabbing the pane need a window that is really on the screen,
        // so the tests wait for it to be exposed.
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

} // namespace

class TestCameraFrame : public QObject
{
    Q_OBJECT

private:
    // Must exist before the application object is created and be released after it;
    // cleanupTestCase keeps that order.
    std::unique_ptr<TGuiSystem> m_gui;
    TvaqTarnApplGui *m_appl = nullptr;
    QStringList m_log; // status messages (nothing here starts a busy phase)
    int m_busy = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_gui = std::make_unique<TGuiSystem>();
        m_appl = CreateTarnApplGui();
        // m_log and m_busy go on being filled after this call, so they have to live as long as the
        // application object.
        vaqtest::recordAppl(*m_appl, m_log, m_busy);
    }
    void cleanupTestCase()
    {
        FreeTarnApplGui();
        m_gui.reset();
    }
    void init() { m_log.clear(); }

    // The camera is initialised once per frame, whatever the number of inits and starts.
    void initialisedOnce()
    {
        ScriptedFrame frame;
        frame.InitAsync(m_appl, {});
        frame.StartCamera();
        frame.StoppCamera();
        frame.InitAsync(m_appl, {});
        frame.StartCamera();
        // Five calls leave four entries: the second InitAsync adds nothing, while the second
        // StartCamera adds another "play".
        QCOMPARE(frame.Calls, (QStringList{"init", "play", "stop", "play"}));
        QVERIFY(frame.CameraInitDone());
        QCOMPARE(frame.actSpeichern->text(), QStringLiteral("Speichern"));
        QCOMPARE(frame.actVerwerfen->text(), QStringLiteral("Verwerfen"));
    }

    void failedCaptureHandsNothingOn_data()
    {
        // Selects what the scripted capture does: 0 returns false, 1 returns true but leaves the
        // image empty, 2 throws.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("log");
        const QString warning = QStringLiteral("W:Foto konnte nicht aufgenommen werden");
        QTest::newRow("no picture") << 0 << QStringList{warning};
        QTest::newRow("success without picture") << 1 << QStringList{warning};
        // The exception's text is reported as an error first, then the same warning as in the
        // other two cases.
        QTest::newRow("throws") << 2 << QStringList{QStringLiteral("E:Kamera weg"), warning};
    }
    // Nothing is uploaded and the live picture is not stopped: the user may try again.
    void failedCaptureHandsNothingOn()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, log);
        Window<ScriptedFrame> w;
        // The image is never filled, so case 1 checks that the frame looks at the picture and not
        // just at the returned true.
        w.frame->Capture = [kind](QImage &) -> bool {
            if (kind == 2)
                throw std::runtime_error("Kamera weg");
            return kind == 1;
        };
        QVERIFY(w.show());
        w.frame->InitAsync(m_appl, {});
        w.frame->StartCamera();
        QVERIFY(vaqtest::press(w.frame->btnSpeichern, Input::Mouse));
        QVERIFY(w.photos.isEmpty());
        QCOMPARE(m_log, log);
        // No "stop" follows "capture", which shows that the preview is still running.
        QCOMPARE(w.frame->Calls, (QStringList{"init", "play", "capture"}));
    }

    void speichernHandsOnTheLastFrame_data()
    {
        QTest::addColumn<Input>("input");
        QTest::newRow("mouse") << Input::Mouse;
        QTest::newRow("touch") << Input::Touch;
        QTest::newRow("keyboard") << Input::Keyboard;
    }
    // The frames of the source reach the pane and "Speichern" hands a copy of the last one on;
    // "Verwerfen" does nothing.
    void speichernHandsOnTheLastFrame()
    {
        QFETCH(Input, input);
        Window<TvaqTarnCameraQtFrame> w;
        auto source = std::make_unique<FakeCameraSource>();
        // Taken before the move, because the frame owns the source afterwards; the pointer is good
        // only while w exists.
        FakeCameraSource *camera = source.get();
        w.frame->SetFrameSource(std::move(source));
        QVERIFY(w.show());
        w.frame->InitAsync(m_appl, {});
        w.frame->StartCamera();
        // No frame has been pushed by the test yet: the fake sends one by itself when it starts,
        // unless AutoFrame is switched off.
        QVERIFY(w.frame->HasPicture());
        QVERIFY(w.frame->PreviewMessage().isEmpty());
        QVERIFY(w.frame->btnSpeichern->isEnabled());
        // A new colour tells the pushed frame from the automatic first one, in the pane and in the
        // photo.
        camera->Colour = QColor(20, 60, 220);
        camera->PushFrame(QSize(640, 480));
        QWidget *pane = w.frame->gbVorschau;
        // Painting happens later in the event loop, so the pane is grabbed repeatedly until the
        // colour appears.
        QTRY_COMPARE(pane->grab().toImage().pixelColor(pane->width() / 2, pane->height() / 6), camera->Colour);

        // Pressed before "Speichern", while the list is still empty, so a photo handed on by
        // mistake would show.
        QVERIFY(vaqtest::press(w.frame->btnVerwerfen, input));
        QVERIFY(w.photos.isEmpty());
        QVERIFY(vaqtest::press(w.frame->btnSpeichern, input));
        QCOMPARE(w.photos.size(), 1);
        // The photo has the size of the camera frame, not that of the pane in the 800 by 600
        // window.
        QCOMPARE(w.photos[0].size(), QSize(640, 480));
        QCOMPARE(w.photos[0].pixelColor(10, 10), camera->Colour);
        QVERIFY(m_log.isEmpty());
        // Saving neither stops the source nor attaches a second receiver to it.
        QVERIFY(camera->Running);
        QCOMPARE(camera->Sinks, 1);
    }

    // A stopped camera, or one that sent no frame since it was played, has no photo to give.
    void noPhotoWithoutLiveFrame()
    {
        Window<TvaqTarnCameraQtFrame> w;
        auto source = std::make_unique<FakeCameraSource>();
        FakeCameraSource *camera = source.get();
        camera->AutoFrame = false;
        w.frame->SetFrameSource(std::move(source));
        QVERIFY(w.show());
        w.frame->InitAsync(m_appl, {});
        w.frame->StartCamera();
        // The first attempt comes before any frame. For the second a frame has arrived, but the
        // camera was stopped after it, so that picture must not be used.
        w.frame->actSpeichern->trigger();
        camera->PushFrame();
        w.frame->StoppCamera();
        w.frame->actSpeichern->trigger();
        QVERIFY(w.photos.isEmpty());
        // One warning for each of the two attempts.
        QCOMPARE(m_log, QStringList(2, QStringLiteral("W:Foto konnte nicht aufgenommen werden")));
        QCOMPARE(camera->Stops, 1);
    }

    // Without a video input, or after a camera error, the pane says so and "Speichern" is
    // disabled; playing again after an error tries the camera again.
    void noCameraOrError_data()
    {
        QTest::addColumn<bool>("hasInput");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("no camera") << false << QString() << QStringLiteral("Keine Kamera gefunden");
        QTest::newRow("camera error") << true << QStringLiteral("Gerät belegt") << QStringLiteral("Gerät belegt");
    }
    void noCameraOrError()
    {
        QFETCH(bool, hasInput);
        QFETCH(QString, error);
        QFETCH(QString, message);
        Window<TvaqTarnCameraQtFrame> w;
        auto source = std::make_unique<FakeCameraSource>(hasInput);
        FakeCameraSource *camera = source.get();
        w.frame->SetFrameSource(std::move(source));
        QVERIFY(w.show());
        w.frame->InitAsync(m_appl, {});
        w.frame->StartCamera();
        if (!error.isEmpty())
            camera->Fail(error);
        QCOMPARE(w.frame->PreviewMessage(), message);
        QVERIFY(!w.frame->actSpeichern->isEnabled());
        // The action is disabled at once, but the button may follow later, so it is polled.
        QTRY_VERIFY(!w.frame->btnSpeichern->isEnabled());
        // press reports true even for the disabled button, so it tells only that the input was
        // sent; the empty photo list shows that nothing came of it.
        QVERIFY(vaqtest::press(w.frame->btnSpeichern, Input::Mouse));
        QVERIFY(w.photos.isEmpty());
        // A camera error is also logged, whereas a missing camera is shown in the pane alone.
        QCOMPARE(m_log, error.isEmpty() ? QStringList() : QStringList{QStringLiteral("E:") + error});
        QCOMPARE(camera->Starts, hasInput ? 1 : 0);

        w.frame->StoppCamera();
        w.frame->StartCamera();
        // hasInput serves as the expected result: after an error the restart clears the message
        // and enables the action, without an input both stay as they were.
        QCOMPARE(w.frame->PreviewMessage().isEmpty(), hasInput);
        QCOMPARE(w.frame->actSpeichern->isEnabled(), hasInput);
    }

    // The program's views: the document-file views and the camera view on the system's
    // camera. Without one (the build machine, the demo) the pane says so, "Speichern" is
    // disabled and a press hands nothing on.
    void programViewsWithoutCamera()
    {
        // Registration changes the global registry, so it is copied before and put back
        // afterwards; the test goes on with its own copy and other tests see no difference.
        const TvaqTarnViewRegistry saved = TvaqTarnViewRegistry::Global();
        RegisterTarnViews();
        const TvaqTarnViewRegistry registry = TvaqTarnViewRegistry::Global();
        TvaqTarnViewRegistry::Global() = saved;
        const std::pair<TTarnViewName, const char *> classes[] = {
            {TTarnViewName::fnDvw4Gf, "TvaqTarnDvwGefallView"},
            {TTarnViewName::fnDvw4Artikel, "TvaqTarnDvwArtikelView"},
            {TTarnViewName::fnDvwCamera, "TvaqTarnCameraView"},
        };
        for (const auto &[name, className] : classes) {
            const TvaqTarnViewClass make = registry.ViewClass(name);
            QVERIFY(make);
            const std::unique_ptr<TvaqTarnBaseView> view(make(m_appl));
            QCOMPARE(view->metaObject()->className(), className);
        }

        // The class check above runs on every machine, the rest only where no camera would change
        // the result.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("a camera is connected");
        QWidget window;
        window.resize(1024, 700);
        TvaqTarnViewManager manager;
        // The manager keeps using the registry and the window through pointers, so both are
        // declared before it and outlive it.
        manager.setViewRegistry(&registry);
        manager.setViewContainer(&window);
        int finished = 0;
        manager.OnDoViewShowFinished = [&](TvaqTarnBaseView *) { ++finished; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        manager.ShowView(TTarnViewName::fnDvwCamera, false, nullptr);
        // The view is shown asynchronously; Currentview is read only after the manager has
        // reported the end.
        QTRY_COMPARE(finished, 1);
        auto *view = qobject_cast<TvaqTarnCameraView *>(manager.Currentview());
        QVERIFY(view);
        TvaqTarnCameraQtFrame *frame = view->vaqTarnCameraQtFrame1;
        QCOMPARE(frame->PreviewMessage(), QStringLiteral("Keine Kamera gefunden"));
        QVERIFY(!frame->btnSpeichern->isEnabled());
        QVERIFY(vaqtest::press(frame->btnSpeichern, Input::Touch));
        QVERIFY(!frame->HasPicture());
        QCOMPARE(m_log, QStringList());
    }

    // Skipped unless a camera is connected.
    void realCamera()
    {
        if (QMediaDevices::videoInputs().isEmpty())
            QSKIP("no camera connected");
        Window<TvaqTarnCameraQtFrame> w;
        QVERIFY(w.show());
        w.frame->InitAsync(m_appl, {});
        w.frame->StartCamera();
        // Waits up to 15 seconds for a picture or a message, so a camera that fails ends the wait
        // early and the next line prints its text.
        QTRY_VERIFY_WITH_TIMEOUT(w.frame->HasPicture() || !w.frame->PreviewMessage().isEmpty(), 15000);
        QVERIFY2(w.frame->PreviewMessage().isEmpty(), qPrintable(w.frame->PreviewMessage()));
        w.frame->actSpeichern->trigger();
        QCOMPARE(w.photos.size(), 1);
        QVERIFY(!w.photos[0].isNull());
        w.frame->StoppCamera();
    }
};

VAQ_TEST_MAIN(TestCameraFrame)
#include "tst_cameraframe.moc"
