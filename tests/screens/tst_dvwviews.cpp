/*
 * Drives the document list views and the camera view with mouse, touch and keyboard input, and
 * checks what reaches the test server, its database, the private folder and the screen. Each test
 * builds its own window and view manager, while the server, the application object and the
 * document model live for the whole class. Settings made on the model or the server therefore last
 * into the next test unless they are reset between tests. Work runs asynchronously, so a test
 * first waits for a finished show or for the busy counter to reach zero and then compares.
 */
#include "VaqTestMain.h"

#include "VaqErgebnisSpy.h"

#include "FakeCameraSource.h"
#include "FakeTarnView.h"
#include "VaqTestInput.h"
#include "VaqTestAppl.h"
#include "VaqTestGui.h"
#include "VaqTestOpener.h"
#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "lib/ServerCommand.h"
#include "appserver/TvaqJwtKey.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "os/TvaqFileFunctions.h"
#include "screens/frames/TvaqTarnCameraQtFrame.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/PaneSplitter.h"
#include "screens/views/TvaqTarnCameraView.h"
#include "screens/views/TvaqTarnDvwArtikelView.h"
#include "screens/views/TvaqTarnDvwGefallView.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/viewer/TvaqFileViewer.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

#include <unistd.h>

using enum TTarnViewName;
using vaqtest::Input;

namespace {

// Returns a marker text instead of an empty array when the file cannot be opened, so a missing
// file cannot pass for an empty document in a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The first two characters of the number become GfKreis, so "AB240501" gives "AB". DakId stays 0
// unless a test passes one.
TvaqTarnCargoParmsPtr gefall(const QString &nr, int dakId = 0)
{
    auto cargo = std::make_shared<TvaqTarnCargoParamsDvwGefall>();
    cargo->GfKreis = nr.left(2);
    cargo->GfNr = nr;
    cargo->DakId = dakId;
    return cargo;
}

TvaqTarnCargoParmsPtr artikel(const QString &artNr)
{
    auto cargo = std::make_shared<TvaqTarnCargoParamsDvwArtikel>();
    cargo->ArtNr = artNr;
    return cargo;
}

// The document-file views and the camera (a fake camera, the clock at 14:30:05 on 16 May
// 2026) under a view manager in a window on screen; the main menu is a fake view.
struct Screens
{
    // The manager is given the addresses of the window and the registry. Both are declared before
    // it, so they are destroyed after it.
    QWidget window;
    TvaqTarnViewRegistry registry;
    TvaqTarnViewManager manager;
    // Not owned: the camera frame holds the source. It is null until the manager has created the
    // camera view for the first time.
    FakeCameraSource *camera = nullptr;
    // Read when the camera view is created, as is cameraHasInput, so a test has to set both before
    // it first opens the camera.
    bool cameraAutoFrame = true;
    bool cameraHasInput = true;
    // Grows by one for each finished show of the view that is current at that moment; navigated()
    // waits on it.
    int showsFinished = 0;

    Screens()
    {
        registry.RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu")));
        registry.RegisterView(fnDvw4Gf, TvaqTarnBaseView::ViewClassOf<TvaqTarnDvwGefallView>());
        registry.RegisterView(fnDvw4Artikel, TvaqTarnBaseView::ViewClassOf<TvaqTarnDvwArtikelView>());
        // Builds the camera view with the fake source and the fixed clock already in place before
        // the manager gets it. The lambda keeps a pointer to this object, which therefore has to
        // stay where it is.
        registry.RegisterView(fnDvwCamera, [this](TvaqTarnApplGui *appl) -> TvaqTarnBaseView * {
            auto *view = new TvaqTarnCameraView(nullptr, appl);
            auto source = std::make_unique<FakeCameraSource>(cameraHasInput);
            // The plain pointer is taken before the move below, which leaves the unique_ptr empty.
            camera = source.get();
            camera->AutoFrame = cameraAutoFrame;
            view->vaqTarnCameraQtFrame1->SetFrameSource(std::move(source));
            view->Clock = [] { return QDateTime(QDate(2026, 5, 16), QTime(14, 30, 5)); };
            return view;
        });
        manager.setViewRegistry(&registry);
        manager.setViewContainer(&window);
        manager.OnDoViewShowFinished = [this](TvaqTarnBaseView *view) {
            // A show that finishes for a view that is no longer current is not counted, so it
            // cannot end the wait for the next view too early.
            if (view == manager.Currentview())
                ++showsFinished;
        };
        window.resize(1024, 700);
        window.show();
        // Clicks, focus and the isVisible() checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Runs a step and waits until the show it leads to has finished.
    bool navigated(const std::function<void()> &step)
    {
        // The count is taken before the step because a show may finish while the step still runs.
        // With 1 before and 2 after it, the wait succeeds at once; a count taken afterwards would
        // wait for a third show.
        const int before = showsFinished;
        step();
        return QTest::qWaitFor([&] { return showsFinished > before; }, 10000);
    }
    bool show(TTarnViewName name, const TvaqTarnCargoParmsPtr &cargo)
    {
        return navigated([&] { manager.ShowView(name, false, cargo); });
    }

    // Null when the current view is of another kind, which the tests also use to tell which view
    // is open.
    TvaqTarnDvwBaseView *dvw() const { return qobject_cast<TvaqTarnDvwBaseView *>(manager.Currentview()); }
    TvaqTarnCameraView *cameraView() const { return qobject_cast<TvaqTarnCameraView *>(manager.Currentview()); }

    // The middle of a cell of the list's row (0-based) in the given column.
    QPoint cell(int row, GridColumn *column) const { return vaqtest::gridCellCentre(dvw()->tvDvw, column, row); }
};

} // namespace

// The document-file views and the camera view against the test application server.
class TestDvwViews : public QObject
{
    Q_OBJECT

private:
    // One server for all tests of the class: its database, added commands, faults and request log
    // carry over from test to test unless they are reset.
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TGuiSystem> m_gui;
    // Both pointers come from Create functions and go back through the matching Free functions in
    // cleanupTestCase(), so nothing here deletes them.
    TvaqTarnApplGui *m_appl = nullptr;
    TvaqTarnDvwModel *m_model = nullptr;
    // Notes the paths that would be handed to the desktop. It is shared with TvaqFileFunctions,
    // which keeps using it until the opener is set back.
    std::shared_ptr<vaqtest::RecordingOpener> m_opener = std::make_shared<vaqtest::RecordingOpener>();
    // Replaced before each test, which removes the folder of the test before along with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_seq; // busy starts and ends, status messages
    // Above zero while work is running. recordAppl() gets it by reference, together with m_seq,
    // and keeps both up to date.
    int m_busy = 0;

    TestAppServer &server() { return m_fixture.server(); }
    // Ends in a slash so that a file name can be appended directly. The folder lies one level
    // below the temporary one, so a file that escapes from it would turn up beside it.
    QString folder() const { return m_dir->filePath(QStringLiteral("private")) + u'/'; }
    // Also true when no work has begun yet, so the step that starts the work has to have started
    // it before this is called.
    bool idle() { return QTest::qWaitFor([&] { return m_busy == 0; }, 10000); }
    // Record numbers start at 1 and grid rows at 0, so record 2 gives row 1; an unknown document
    // gives -1.
    int rowIndexOf(int id)
    {
        // The second cursor: the list's current row stays.
        Table *rows = m_model->memDVWTemp;
        return rows->locate(QStringLiteral("vaqGuid"), vaqtest::dokumentGuid(id)) ? rows->recNo() - 1 : -1;
    }
    // Each file holds its own name as content, so a stored document can be matched to its source
    // by its bytes.
    QStringList writeFiles(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            QFile file(m_dir->filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(name.toUtf8());
            paths << file.fileName();
        }
        return paths;
    }
    // Reads the first column through the grid's model, so the names come in the order and form in
    // which the user sees them.
    static QStringList shownNames(TvaqTarnDvwBaseView *AView)
    {
        QStringList shown;
        QAbstractItemModel *grid = AView->tvDvw->model();
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << grid->index(r, 0).data().toString();
        return shown;
    }
    // The condition goes into the statement as text and comes from literals in the tests, while
    // the value is bound. Without a matching row the result is empty; with several, the first one
    // counts.
    QByteArray blobWhere(const QString &condition, const QVariant &value)
    {
        const auto rows = server().query(QStringLiteral("SELECT dv_blob FROM dokument WHERE ") + condition, {value});
        return rows.isEmpty() ? QByteArray() : rows.first().value(0).toByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        // The client has to know the test server's certificate before the first request goes out.
        AppServerTransport::setCaFile(server().certificatePath());
        // The ini file takes the url and the key from the fixture, so it can be written only once
        // the server has started, and it has to exist before the configuration is set up below.
        QVERIFY(vaqtest::writeClientIni(vaqDefaultIniPath(), m_fixture.url(), m_fixture.key(),
                                        server().certificatePath()));
        m_gui = std::make_unique<TGuiSystem>();
        m_appl = CreateTarnApplGui();
        QVERIFY(vaqtest::initConfig(*m_appl));
        // Sets a fixed user directly, so the tests run without a login.
        m_appl->UserInfo()->SetUserInfo({QStringLiteral("01"), 11, QStringLiteral("LAGER1"), TUserLevel::ulStandard});
        vaqtest::recordAppl(*m_appl, m_seq, m_busy);
        m_model = CreateTarnDvwModel(m_appl);
        TvaqFileFunctions::setShellOpener(m_opener);
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse order of creation: the model was made from the application
        // object, and that was made after the GUI system.
        FreeTarnDvwModel();
        FreeTarnApplGui();
        m_gui.reset();
        // The opener and the temporary folder are static settings that would outlive this object,
        // so both go back to their defaults.
        TvaqFileFunctions::setShellOpener(nullptr);
        TvaqFileFunctions::setTempFolder(QString());
        // Written to the default path in initTestCase(); left behind, it would point a later
        // program start at a server that is gone.
        QFile::remove(vaqDefaultIniPath());
        TvaqAppServerFunctions::Finalize();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TvaqFileFunctions::setTempFolder(m_dir->filePath(QStringLiteral("private")));
        m_opener->opened.clear();
        // A fault that the last test did not use up would otherwise hit a request of the next one.
        // The request log is emptied as well, so the tests can count from zero.
        server().clearFaults();
        server().clearRequests();
        m_seq.clear();
    }

    void cleanup()
    {
        // Waits first: an upload still under way could store its row after the DELETE and leave it
        // to the next test.
        QVERIFY(idle());
        // Photos and files uploaded by a test leave the sample data as it was.
        server().query(QStringLiteral("DELETE FROM dokument WHERE dv_id > 12"));
    }

    // Expected parameters are written as "name=value" texts. The sub-header of a business case is
    // GfKreis followed by GfNr without a gap, so "AB" and "AB240501" read "ABAB240501".
    void list_data()
    {
        QTest::addColumn<TTarnViewName>("view");
        QTest::addColumn<TvaqTarnCargoParmsPtr>("cargo");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("subHeader");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("functions");
        QTest::newRow("business case") << fnDvw4Gf << gefall(QStringLiteral("AB240501"), 1001) << "DvwGetDokList4GF"
                                       << QStringList{"GfKreis=AB", "GfNr=AB240501", "IncludeFileDateTime=True"}
                                       << "ABAB240501"
                                       << QStringList{"Lieferschein AB240501", "Foto Palette", "Packliste"} << true;
        // An empty list is a valid answer: nothing is shown, yet files and photos can still be
        // added to the business case.
        QTest::newRow("business case without files")
            << fnDvw4Gf << gefall(QStringLiteral("AB240505")) << "DvwGetDokList4GF"
            << QStringList{"GfKreis=AB", "GfNr=AB240505", "IncludeFileDateTime=True"} << "ABAB240505" << QStringList()
            << true;
        QTest::newRow("article") << fnDvw4Artikel << artikel(QStringLiteral("6001")) << "DvwGetDokList4Artikel"
                                 << QStringList{"ArtNr=6001"} << "6001"
                                 << QStringList{"Datenblatt Akkuschrauber", "Produktfoto"} << false;
    }
    // The list of the cargo's business case or article, its number as the sub-header; the
    // article view offers neither "Datei hinzufügen" nor "Foto hinzufügen".
    void list()
    {
        QFETCH(TTarnViewName, view);
        QFETCH(TvaqTarnCargoParmsPtr, cargo);
        QFETCH(QString, command);
        QFETCH(QStringList, params);
        QFETCH(QString, subHeader);
        QFETCH(QStringList, rows);
        QFETCH(bool, functions);
        Screens screens;
        QVERIFY(screens.show(view, cargo));
        const auto request = server().lastRequest(command);
        QVERIFY(request);
        QStringList sent;
        // Rebuilds each expected pair from the request: "GfNr=AB240501" gives the name "GfNr", and
        // its sent value is put behind it again. A wrong value thus shows in the comparison, while
        // parameters not listed in the test row are ignored.
        for (const QString &p : params)
            sent << p.section(u'=', 0, 0) + u'=' + request->params.text(p.section(u'=', 0, 0));
        QCOMPARE(sent, params);
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        QCOMPARE(dvw->MainSubHeaderText(), subHeader);
        QStringList shown;
        QAbstractItemModel *grid = dvw->tvDvw->model();
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << grid->index(r, 0).data().toString();
        QCOMPARE(shown, rows);
        QCOMPARE(dvw->tvDvw->columns().first()->displayCaption(), QStringLiteral("Bezeichnung"));
        QCOMPARE(dvw->vaqButton1->isVisible(), functions);
        QCOMPARE(dvw->vaqButton2->isVisible(), functions);
        QCOMPARE(dvw->vaqButton1->text(), QStringLiteral("Datei hinzufügen"));
        QCOMPARE(dvw->vaqButton2->text(), QStringLiteral("Foto hinzufügen"));
        // A show leaves the preview pane closed, so the list alone causes no download of the
        // files.
        QVERIFY(!dvw->cxSplitter1->isPaneOpen());
        // The show counts as finished only after the list has been read, so no busy phase may be
        // left at this point.
        QCOMPARE(m_busy, 0);
    }

    // Without cargo and with nothing current in the model there is nothing to load: the show
    // finishes at once, nothing is sent and no busy phase stays open.
    void showWithNothingCurrent_data()
    {
        QTest::addColumn<TTarnViewName>("view");
        QTest::newRow("business case") << fnDvw4Gf;
        QTest::newRow("article") << fnDvw4Artikel;
    }
    void showWithNothingCurrent()
    {
        QFETCH(TTarnViewName, view);
        // The model is shared, so an earlier test may have left a business case in it. Without
        // this reset the view would have something to load even without cargo.
        m_model->SetDvwDatenTyp(TDvwDatenTyp::dtUnknown);
        Screens screens;
        QVERIFY(screens.show(view, nullptr));
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(m_busy, 0);
        // The view is connected to the model's row changes even when its show loaded nothing.
        QVERIFY(m_model->OnDvwAfterScroll());
    }

    // The ways to open the pane: the splitter's button with each kind of input, and dragging the
    // handle itself.
    void preview_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::newRow("button by mouse") << "mouse";
        QTest::newRow("button by touch") << "touch";
        QTest::newRow("button by keyboard") << "keyboard";
        QTest::newRow("drag") << "drag";
    }
    // Opening the pane downloads every listed file and shows the current row's; each row
    // change shows that row's file, a row whose download failed none. The next show closes
    // and empties the pane.
    void preview()
    {
        QFETCH(QString, opening);
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240501"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        GridView *grid = dvw->tvDvw;
        // Makes the second row current while the pane is still closed. The viewer has to stay
        // empty, since a row change alone downloads nothing.
        vaqtest::click(grid->viewport(), screens.cell(1, dvw->tvDvw_dv_bez));
        QCOMPARE(m_model->memDVW->field(QStringLiteral("vaqGuid"))->asString(), vaqtest::dokumentGuid(2));
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeNone);

        // Fails just one download. The downloads begin with the first row, so it is document 1
        // that ends up without a file, while the other two still arrive.
        ServerFault failFirst;
        failFirst.kind = ServerFault::Kind::ErrorEnvelope;
        failFirst.command = QStringLiteral("DvwGetDokument");
        failFirst.times = 1;
        server().addFault(failFirst);
        QToolButton *toggle = dvw->cxSplitter1->toggleButton();
        if (opening == u"drag") {
            QWidget *handle = dvw->cxSplitter1->handle(1);
            const QPoint from(handle->width() / 2, 10);
            QTest::mousePress(handle, Qt::LeftButton, {}, from);
            // Ten moves of 30 pixels to the left, each with the left button held, reach the 300
            // pixels at which the button is released.
            for (int step = 1; step <= 10; ++step) {
                const QPoint at = from - QPoint(step * 30, 0);
                QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(handle, &move);
            }
            QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(300, 0));
        } else {
            QVERIFY(vaqtest::press(toggle, opening == u"mouse"   ? Input::Mouse
                                           : opening == u"touch" ? Input::Touch
                                                                 : Input::Keyboard));
        }
        QVERIFY(dvw->cxSplitter1->isPaneOpen());
        QVERIFY(idle());
        // Three requests for three rows: the failed first download does not stop the ones after
        // it.
        QCOMPARE(server().requests(QStringLiteral("DvwGetDokument")).size(), 3);
        // The current row is still the second one, a photo. The viewer shows its file and not the
        // one downloaded last.
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeImage);

        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodePdf);
        QCOMPARE(dvw->vaqFileViewer->shownPdfPageCount(), 1);
        // Two steps up from the third row lead past the photo to the first row. The viewer has to
        // drop the picture there, or it would show another document's file.
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(m_model->memDVW->field(QStringLiteral("vaqGuid"))->asString(), vaqtest::dokumentGuid(1));
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeNone);

        // Fills the viewer again, so that the empty pane after the next show is really the work of
        // that show.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeImage);
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        QVERIFY(!dvw->cxSplitter1->isPaneOpen());
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeNone);
    }

    // An empty list: opening the pane ends its busy phase before the press returns.
    void previewOfEmptyList()
    {
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240505"))));
        // Drops what the show itself recorded, so that just the phase of the press remains.
        m_seq.clear();
        QVERIFY(vaqtest::press(screens.dvw()->cxSplitter1->toggleButton(), Input::Mouse));
        // Checked without waiting: with no file to fetch there is no answer that could end the
        // phase later. The sequence holds one start, an info message without text and one end.
        QCOMPARE(m_busy, 0);
        QCOMPARE(m_seq, (QStringList{"start", "I:", "end"}));
        QCOMPARE(screens.dvw()->vaqFileViewer->mode(), TvaqFileViewer::vmodeNone);
        QVERIFY(server().requests(QStringLiteral("DvwGetDokument")).isEmpty());
    }

    // Once the view was left, the model's row changes no longer reach it.
    void leftViewHearsNoRowChanges()
    {
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240501"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        QVERIFY(vaqtest::press(dvw->cxSplitter1->toggleButton(), Input::Mouse));
        QVERIFY(idle());
        // The first row is current after the show, and its file is a PDF. That is the state the
        // left view has to keep.
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodePdf);
        QVERIFY(screens.show(fnHauptmenue, nullptr));
        // Leaving takes the handler out of the model, which goes on living and would otherwise
        // call into a view that is no longer shown.
        QVERIFY(!m_model->OnDvwAfterScroll());
        // Moves the model to document 2, whose file is an image. Were the view still connected,
        // the viewer would switch from PDF to image.
        m_model->memDVW->locate(QStringLiteral("vaqGuid"), vaqtest::dokumentGuid(2));
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodePdf);
    }

    // Leaving the view while the preview waits for a slow download ends the busy state at
    // once (the dimmer goes with it); the late answer writes no copy, reports nothing and
    // ends no busy phase of the next view; no further file is downloaded.
    void leavingStopsThePreview_data()
    {
        QTest::addColumn<TTarnViewName>("next");
        QTest::newRow("main menu") << fnHauptmenue;
        QTest::newRow("camera") << fnDvwCamera;
    }
    void leavingStopsThePreview()
    {
        QFETCH(TTarnViewName, next);
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240501"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        // Kind None lets the command run normally; the answer is merely held back for 1500 ms.
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwGetDokument"), 1500});
        QVERIFY(vaqtest::press(dvw->cxSplitter1->toggleButton(), Input::Mouse));
        // Waits until the request has arrived at the server, so that the view is left in the
        // middle of a download and not before it.
        QVERIFY(QTest::qWaitFor([&] { return !server().requests(QStringLiteral("DvwGetDokument")).isEmpty(); }, 5000));
        QVERIFY(m_busy > 0);
        QVERIFY(screens.navigated([&] { screens.manager.ShowView(next, false, nullptr); }));
        QCOMPARE(m_busy, 0);
        // Breaking off the preview must not leave the shared table with its events or controls
        // switched off, because the next list uses the same table.
        QVERIFY(m_model->memDVW->eventsEnabled());
        QVERIFY(!m_model->memDVW->controlsDisabled());
        m_seq.clear();
        // The next view's own busy phase outlives the late answer.
        m_appl->AsyncCore()->NotifyAsyncWorkStart();
        // Longer than the 1500 ms of delay, so the late answer has come in by now. If it closed a
        // busy phase, an "end" would follow the "start" in the sequence.
        QTest::qWait(1800);
        QCOMPARE(m_seq, QStringList{"start"});
        m_appl->AsyncCore()->NotifyAsyncWorkEnd();
        // One request although three files are listed: the late answer does not set off the next
        // download.
        QCOMPARE(server().requests(QStringLiteral("DvwGetDokument")).size(), 1);
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
        QCOMPARE(m_model->memDVW->field(QStringLiteral("LocalFileName"))->asString(), QString());
    }

    // A list answer that names a local file in LocalFileName: the rows hold no name, and
    // neither a row change nor the preview shows that file.
    void listAnswerNamingALocalFile()
    {
        // A readable text file outside the private folder. Its content would appear as text in the
        // viewer if the name from the answer were used.
        const QString secret = m_dir->filePath(QStringLiteral("geheim.txt"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Geheimnis") > 0);
        file.close();
        CommandRegistry builtIn;
        registerServerCommands(builtIn);
        // A copy, because both the wrapper and the restoring guard below need the built-in
        // command.
        const CommandSpec original = *builtIn.find(QStringLiteral("DvwGetDokList4GF"));
        // Replaces the list command by one that runs the original handler and then adds a
        // LocalFileName column, with the path of the text file in each row.
        server().addCommand({original.name, original.access, [original, secret](CommandContext &ctx) {
                                 CommandAnswer answer = original.handler(ctx);
                                 if (answer.table) {
                                     answer.table->columns.append({QStringLiteral("LocalFileName"),
                                                                   QStringLiteral("String"), 400});
                                     for (QVariantList &row : answer.table->rows)
                                         row.append(secret);
                                 }
                                 return answer;
                             }});
        // The server is shared, so the built-in command has to come back even when a failed check
        // leaves the test early.
        const auto restore = qScopeGuard([&] { server().addCommand(original); });

        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240501"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        QCOMPARE(m_model->memDVW->recordCount(), 3);
        // The model has a LocalFileName field of its own, which it fills after a download; the
        // values from the server must not get into it.
        const int column = m_model->memDVW->field(QStringLiteral("LocalFileName"))->index();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(m_model->memDVW->valueAt(row, column).toString(), QString());
        // With the pane closed nothing has been downloaded, so a file shown for this row could
        // only come from the name in the answer.
        vaqtest::click(dvw->tvDvw->viewport(), screens.cell(2, dvw->tvDvw_dv_bez));
        QCOMPARE(m_model->memDVW->recNo(), 3);
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeNone);

        QVERIFY(vaqtest::press(dvw->cxSplitter1->toggleButton(), Input::Mouse));
        QVERIFY(idle());
        // The third row now shows its downloaded PDF. A text here would mean that the planted name
        // had won over the download.
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodePdf);
        vaqtest::click(dvw->tvDvw->viewport(), screens.cell(1, dvw->tvDvw_dv_bez));
        QCOMPARE(dvw->vaqFileViewer->mode(), TvaqFileViewer::vmodeImage);
        QVERIFY(dvw->vaqFileViewer->shownText().isEmpty());
    }

    // Leaving the camera view stops the camera, back to the list or on to another view.
    void leavingTheCameraStopsIt_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("back") << true;
        QTest::newRow("main menu") << false;
    }
    void leavingTheCameraStopsIt()
    {
        QFETCH(bool, back);
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        QVERIFY(screens.navigated([&] { QVERIFY(vaqtest::press(screens.dvw()->vaqButton2, Input::Mouse)); }));
        QVERIFY(screens.cameraView());
        QVERIFY(screens.camera->Running);
        // Stops is compared with its value before leaving, so the test asks for exactly one
        // further stop, whatever the count was before.
        const int stops = screens.camera->Stops;
        QVERIFY(screens.navigated([&] {
            back ? screens.manager.ShowLastView() : screens.manager.ShowView(fnHauptmenue, false, nullptr);
        }));
        QVERIFY(!screens.cameraView());
        // The fake camera is still read here, so the camera view that owns it has to outlive being
        // left.
        QVERIFY(!screens.camera->Running);
        QCOMPARE(screens.camera->Stops, stops + 1);
    }

    // An empty "opened" means that nothing may reach the desktop. Each row still expects the
    // download itself, because the file is judged only once the answer is there.
    void openFile_data()
    {
        QTest::addColumn<QString>("gfNr");
        QTest::addColumn<int>("id");
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("inTheWay"); // "", "folder" or "read-only"
        QTest::addColumn<QString>("opened");   // the name in the private folder, "" for none
        QTest::addColumn<QString>("warning");
        const QString foto = QStringLiteral("Foto-AB240501.jpg");
        QTest::newRow("mouse") << "AB240501" << 2 << Input::Mouse << "" << foto << "";
        QTest::newRow("touch") << "AB240501" << 2 << Input::Touch << "" << foto << "";
        QTest::newRow("Space on the row") << "AB240501" << 2 << Input::Keyboard << "" << foto << "";
        QTest::newRow("folder in the way") << "AB240501" << 2 << Input::Mouse << "folder" << "" << "";
        QTest::newRow("read-only file in the way") << "AB240501" << 2 << Input::Mouse << "read-only" << "" << "";
        // Of a name that leads out of the folder just the last part is used, so the file lands in
        // the private folder as "Ueberschrieben.pdf".
        QTest::newRow("link climbing out") << "AB240502" << 9 << Input::Mouse << "" << "Ueberschrieben.pdf" << "";
        // This name has no part that could serve as a file name, so nothing is written or opened,
        // and no warning or error is expected either.
        QTest::newRow("link \"..\"") << "AB240502" << 10 << Input::Touch << "" << "" << "";
        QTest::newRow("refused type") << "AB240504" << 12 << Input::Mouse << "" << ""
                                      << "W:Datei kann nicht geöffnet werden: Aufbau-AB240504.sh";
    }
    // "öffnen" writes the downloaded file into the private folder and hands it to the desktop
    // once; what cannot be written whole, has no usable name or is of a refused type is not
    // opened, and nothing is written beside the private folder.
    void openFile()
    {
        QFETCH(QString, gfNr);
        QFETCH(int, id);
        QFETCH(Input, input);
        QFETCH(QString, inTheWay);
        QFETCH(QString, opened);
        QFETCH(QString, warning);
        if (inTheWay == u"read-only" && ::geteuid() == 0)
            QSKIP("the super-user writes read-only files");
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(gfNr)));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        // The path to which document 2 would be written; the two blocking cases occupy it before
        // the file is opened.
        const QString blocked = folder() + QStringLiteral("Foto-AB240501.jpg");
        // A directory under the target name keeps a file of that name from being created.
        if (inTheWay == u"folder")
            QVERIFY(QDir().mkpath(blocked));
        if (inTheWay == u"read-only") {
            QFile file(blocked);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("alt") == 3);
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        }
        // The row is found by the document's id, so the test does not depend on the order in which
        // the server lists the files.
        const int row = rowIndexOf(id);
        QVERIFY(row >= 0);
        m_seq.clear();
        if (input == Input::Keyboard) {
            QVERIFY(vaqtest::focusByTab(dvw->tvDvw));
            // The first row is current after the show, so row 1 takes one step down and row 0
            // none.
            for (int r = 0; r < row; ++r)
                QTest::keyClick(dvw->tvDvw, Qt::Key_Down);
            QTest::keyClick(dvw->tvDvw, Qt::Key_Space);
        } else {
            const QPoint at = screens.cell(row, dvw->tvDvw_ActDVWAnzeigen);
            input == Input::Mouse ? vaqtest::click(dvw->tvDvw->viewport(), at) : vaqtest::tap(dvw->tvDvw->viewport(), at);
        }
        QVERIFY(idle());
        const auto download = server().lastRequest(QStringLiteral("DvwGetDokument"));
        QVERIFY(download);
        QCOMPARE(download->params.text(QStringLiteral("Guid")), vaqtest::dokumentGuid(id));
        if (opened.isEmpty()) {
            QVERIFY(m_opener->opened.isEmpty());
        } else {
            // Comparing the whole list covers the path and the number of calls: a second hand-over
            // would make it longer.
            QCOMPARE(m_opener->opened, QStringList{folder() + opened});
            // The file on disk has to match the stored document byte for byte, so a partly written
            // file fails here.
            QCOMPARE(readFile(folder() + opened), blobWhere(QStringLiteral("dv_id = ?"), id));
        }
        // The old content shows that the read-only file was neither replaced nor emptied.
        if (inTheWay == u"read-only")
            QCOMPARE(readFile(blocked), QByteArray("alt"));
        // Only warnings and errors are compared; info messages and busy marks may come and go.
        QCOMPARE(m_seq.filter(QRegularExpression(QStringLiteral("^[WE]:"))),
                 warning.isEmpty() ? QStringList() : QStringList{warning});
        // Hidden entries are listed too, so a stray file beside the private folder is found even
        // if its name begins with a dot.
        QStringList beside = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        beside.removeOne(QStringLiteral("private"));
        QCOMPARE(beside, QStringList());
    }

    // "Datei hinzufügen" uploads the chosen files under their names, then loads the list
    // again, which shows them. A cancelled dialog sends nothing.
    void addFiles()
    {
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        const QStringList files = writeFiles({QStringLiteral("Lieferschein.pdf"), QStringLiteral("Notiz.txt")});
        QStringList chosen;
        int dialogs = 0;
        // Stands in for the file dialog and answers with "chosen", which is held by reference:
        // empty for the first press, as if cancelled, and filled for the second. A parent other
        // than the view would get no files.
        dvw->OpenDialog = [&](QWidget *parent) {
            ++dialogs;
            return parent == dvw ? chosen : QStringList();
        };
        server().clearRequests();
        QVERIFY(vaqtest::press(dvw->vaqButton1, Input::Touch));
        QCOMPARE(dialogs, 1);
        QVERIFY(idle());
        QVERIFY(server().requests().isEmpty());

        chosen = files;
        QVERIFY(vaqtest::press(dvw->vaqButton1, Input::Keyboard));
        // The busy counter alone could be zero before the work begins, so the test first waits
        // until both uploads have reached the server.
        QVERIFY(QTest::qWaitFor([&] { return server().requests(QStringLiteral("DvwAddDokument")).size() == 2; }, 10000));
        QVERIFY(idle());
        QStringList names;
        for (const LoggedRequest &r : server().requests(QStringLiteral("DvwAddDokument"))) {
            QCOMPARE(r.params.text(QStringLiteral("GfNr")), QStringLiteral("AB240503"));
            names << r.params.text(QStringLiteral("FileName"));
        }
        names.sort(); // they travel together
        QCOMPARE(names, (QStringList{"Lieferschein.pdf", "Notiz.txt"}));
        // writeFiles() put the name into the file as its content, so the stored bytes must spell
        // it.
        QCOMPARE(blobWhere(QStringLiteral("dv_bez = ?"), QStringLiteral("Notiz.txt")), QByteArray("Notiz.txt"));
        // One reload for the whole batch, and as the last request, so the list it brings already
        // holds both files.
        QCOMPARE(server().requests(QStringLiteral("DvwGetDokList4GF")).size(), 1);
        QCOMPARE(server().requests().last().command, QStringLiteral("DvwGetDokList4GF"));
        QStringList shown = shownNames(dvw);
        shown.sort();
        QCOMPARE(shown, (QStringList{"Foto Anlieferung", "Lieferschein.pdf", "Notiz.txt"}));
    }

    // The kind travels as a plain number and is cast back in the test. Each row ends with the file
    // stored on the server; they differ in whether the client gets to hear of it.
    void uploadAnsweredLateOrLost_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("timeoutMs"); // of the transport; 0: its default
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("transport"); // the transport's text of a lost answer begins so
        QTest::newRow("answered late") << int(ServerFault::Kind::None) << 1500 << 0 << false << "";
        // The command is carried out, but the connection drops before its answer is sent.
        QTest::newRow("dropped after storing") << int(ServerFault::Kind::DropAfterCommand) << 0 << 0 << true
                                               << "Verbindung";
        // The answer takes 1500 ms and the client waits only 500, so it gives up on an upload that
        // was stored all the same.
        QTest::newRow("time-out after storing") << int(ServerFault::Kind::None) << 1500 << 500 << true
                                                << "Zeitüberschreitung";
    }
    // A file the server stored is stored once and listed, however late its answer comes or
    // when none comes (then the lasting info that it was stored after all, and no error).
    void uploadAnsweredLateOrLost()
    {
        QFETCH(int, kind);
        QFETCH(int, delayMs);
        QFETCH(int, timeoutMs);
        QFETCH(bool, warned);
        QFETCH(QString, transport);
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        vaqtest::ErgebnisSpy spy(*m_appl);
        const QString name = QStringLiteral("Aufmass.pdf");
        dvw->OpenDialog = [files = writeFiles({name})](QWidget *) { return files; };
        server().addFault({ServerFault::Kind(kind), QStringLiteral("DvwAddDokument"), delayMs});
        // A static setting that holds for requests of all kinds. It is put back to the default
        // once the upload and the reload are through.
        AppServerTransport::setDefaultTimeout(timeoutMs);
        m_seq.clear();
        QVERIFY(vaqtest::press(dvw->vaqButton1, Input::Mouse));
        QVERIFY(idle());
        AppServerTransport::setDefaultTimeout(0);
        // A lost answer must not lead to a second upload, which would store the file twice.
        QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), 1);
        QCOMPARE(server()
                     .query(QStringLiteral("SELECT COUNT(*) FROM dokument WHERE dv_gfnr = 'AB240503' AND dv_bez = ?"),
                            {name})
                     .value(0)
                     .value(0)
                     .toInt(),
                 1);
        QCOMPARE(shownNames(dvw), (QStringList{"Foto Anlieferung", name}));
        QCOMPARE(m_seq.filter(QStringLiteral("Timout")), QStringList());
        QCOMPARE(m_seq.filter(QStringLiteral("E:")), QStringList());
        QCOMPARE(m_seq.last(), QStringLiteral("end"));
        // A lost answer: the lasting info that the server stored it, instead of the usual text.
        QCOMPARE(m_seq.contains(QStringLiteral("I:") + cTarnDochAusgefuehrt), warned);
        QCOMPARE(m_seq.contains(QStringLiteral("I:Upload erfolgreich")), !warned);
        if (warned)
            QCOMPARE(spy.Fehler(transport), QString());
    }

    // A list that could not be read (at the show, or again after a batch) takes no file or
    // photo: both are off and the view says why; a show that reads the list opens them again.
    void lockedWhileTheListIsNotRead_data()
    {
        QTest::addColumn<bool>("afterBatch");
        QTest::newRow("at the show") << false;
        QTest::newRow("reload after a batch") << true;
    }
    void lockedWhileTheListIsNotRead()
    {
        QFETCH(bool, afterBatch);
        Screens screens;
        // The server refuses to read the list. The fault is set before the show, or only after a
        // good first load, depending on the case.
        const ServerFault refused{ServerFault::Kind::ErrorEnvelope, QStringLiteral("DvwGetDokList4GF")};
        if (!afterBatch)
            server().addFault(refused);
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        TvaqTarnDvwBaseView *dvw = screens.dvw();
        int dialogs = 0;
        const QStringList files = writeFiles({QStringLiteral("Gesperrt.pdf")});
        dvw->OpenDialog = [&](QWidget *) {
            ++dialogs;
            return files;
        };
        // Sums up the lock as three digits: file button, photo button, notice. "1", "1", "0" is
        // the open state; "0", "0", "1" is the locked one.
        const auto offen = [dvw] {
            return QStringList{QString::number(dvw->vaqButton1->isEnabled()), QString::number(dvw->vaqButton2->isEnabled()),
                               QString::number(dvw->lblListeNichtGelesen->isVisible())};
        };
        if (afterBatch) {
            QCOMPARE(offen(), (QStringList{"1", "1", "0"}));
            server().addFault(refused);
            QVERIFY(vaqtest::press(dvw->vaqButton1, Input::Mouse));
            // The first list request came from the show, and the second is the reload after the
            // batch, which is the one that fails.
            QVERIFY(QTest::qWaitFor([&] { return server().requests(QStringLiteral("DvwGetDokList4GF")).size() == 2; },
                                    10000));
            QVERIFY(idle());
            QCOMPARE(dialogs, 1);
        }
        QCOMPARE(offen(), (QStringList{"0", "0", "1"}));
        QCOMPARE(dvw->lblListeNichtGelesen->text(), TvaqTarnDvwBaseView::cDateilisteNichtGelesen);
        // The actions have to be off as well as the buttons, because they can be triggered without
        // them.
        QVERIFY(!dvw->actAddFile->isEnabled());
        QVERIFY(!dvw->actAddFoto->isEnabled());
        const int uploads = server().requests(QStringLiteral("DvwAddDokument")).size();
        // What press() returns does not matter here; what counts is that neither a dialog nor the
        // camera opens and no upload is sent.
        vaqtest::press(dvw->vaqButton1, Input::Touch);
        vaqtest::press(dvw->vaqButton2, Input::Mouse);
        dvw->actAddFile->trigger();
        QVERIFY(idle());
        QCOMPARE(dialogs, afterBatch ? 1 : 0);
        QCOMPARE(screens.manager.Currentview(), dvw);
        QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), uploads);

        server().clearFaults();
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        // It is the same view object as before, so the lock is lifted by the list that was read
        // and not by a new view.
        QCOMPARE(screens.dvw(), dvw);
        QCOMPARE(offen(), (QStringList{"1", "1", "0"}));
    }

    // A photo taken at 14:30:05 on 16 May 2026 of an "AB" business case: one upload of a JPEG
    // named after that moment with function code "GLI", back at the list, which shows it. The
    // next "Foto hinzufügen" plays the camera without initialising it again.
    void photo()
    {
        Screens screens;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"), 1003)));
        QVERIFY(screens.navigated([&] { QVERIFY(vaqtest::press(screens.dvw()->vaqButton2, Input::Touch)); }));
        TvaqTarnCameraView *camera = screens.cameraView();
        QVERIFY(camera);
        QCOMPARE(screens.camera->Starts, 1);
        server().clearRequests();

        // Saving leads back to the list by itself, so the navigation counts as done once the list
        // is shown again.
        QVERIFY(screens.navigated(
            [&] { QVERIFY(vaqtest::press(camera->vaqTarnCameraQtFrame1->btnSpeichern, Input::Mouse)); }));
        // The moment comes from the fixed clock and is written from year to second: 2026, 05, 16,
        // 14, 30, 05.
        const QString name = QStringLiteral("vaqTarnFoto_20260516143005.jpg");
        const QList<LoggedRequest> uploads = server().requests(QStringLiteral("DvwAddDokument"));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0].params.text(QStringLiteral("FileName")), name);
        QCOMPARE(uploads[0].params.text(QStringLiteral("DvwFunktionKz")), QStringLiteral("GLI"));
        QCOMPARE(uploads[0].params.text(QStringLiteral("GfKreis")), QStringLiteral("AB"));
        QCOMPARE(uploads[0].params.text(QStringLiteral("GfNr")), QStringLiteral("AB240503"));
        const QByteArray stored = blobWhere(QStringLiteral("dv_bez = ?"), name);
        // A JPEG begins with these three bytes; decoding it below also proves that the stored data
        // is a readable picture of the expected size.
        QVERIFY(stored.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(stored, "JPEG").size(), QSize(320, 240));
        QCOMPARE(screens.camera->Running, false);

        TvaqTarnDvwBaseView *dvw = screens.dvw();
        QVERIFY(qobject_cast<TvaqTarnDvwGefallView *>(dvw));
        // The business case has to survive the detour through the camera view, so that the list is
        // read again for the same number.
        QCOMPARE(server().lastRequest(QStringLiteral("DvwGetDokList4GF"))->params.text(QStringLiteral("GfNr")),
                 QStringLiteral("AB240503"));
        QCOMPARE(dvw->MainSubHeaderText(), QStringLiteral("ABAB240503"));
        QCOMPARE(dvw->tvDvw->model()->rowCount(), 2);
        QCOMPARE(dvw->tvDvw->model()->index(1, 0).data().toString(), name);

        QVERIFY(screens.navigated([&] { QVERIFY(vaqtest::press(dvw->vaqButton2, Input::Mouse)); }));
        // One sink but two starts: the second visit uses the camera as it was set up for the first
        // and merely starts it again.
        QCOMPARE(screens.camera->Sinks, 1);
        QCOMPARE(screens.camera->Starts, 2);
    }

    // "starts" counts how often the camera is played: once on opening, a second time after a
    // failed upload while the view is still open, and not at all without a camera.
    void photoNotTaken_data()
    {
        QTest::addColumn<QString>("fault"); // of the upload; "": no picture arrives
        QTest::addColumn<bool>("camera");   // a camera is connected
        QTest::addColumn<bool>("leave");    // the view is left before the answer
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("starts");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no picture") << "" << true << false << false << 1 << "W:Foto konnte nicht aufgenommen werden";
        QTest::newRow("no camera") << "" << false << false << false << 0 << "";
        QTest::newRow("upload error") << "error" << true << false << true << 2
                                      << "W:Fehler bei upload: X99 - Testfehler";
        QTest::newRow("left, then uploaded") << "slow" << true << true << true << 1 << "";
        // The warning is expected although the view was left: the user still has to learn that the
        // photo was not stored.
        QTest::newRow("left, then failed") << "slow error" << true << true << true << 1
                                           << "W:Fehler bei upload: X99 - Testfehler";
    }
    // A photo that cannot be taken sends nothing (without a camera the pane says so); a failed
    // upload plays the camera again. An answer after the view was left neither goes back nor
    // plays the camera.
    void photoNotTaken()
    {
        QFETCH(QString, fault);
        QFETCH(bool, camera);
        QFETCH(bool, leave);
        QFETCH(bool, sent);
        QFETCH(int, starts);
        QFETCH(QString, warning);
        Screens screens;
        // These have to be set before the camera view is opened below, since they are read when it
        // is created. Without a fault text no picture arrives, so the photo cannot be taken.
        screens.cameraAutoFrame = !fault.isEmpty();
        screens.cameraHasInput = camera;
        QVERIFY(screens.show(fnDvw4Gf, gefall(QStringLiteral("AB240503"))));
        QVERIFY(screens.navigated([&] { screens.dvw()->actAddFoto->trigger(); }));
        if (!fault.isEmpty()) {
            ServerFault f;
            // The text is taken apart by its words: "slow error" gives a refusal after 600 ms,
            // while "slow" alone gives a normal answer after the same time.
            f.kind = fault.contains(u"error") ? ServerFault::Kind::ErrorEnvelope : ServerFault::Kind::None;
            f.command = QStringLiteral("DvwAddDokument");
            f.delayMs = fault.contains(u"slow") ? 600 : 0;
            server().addFault(f);
        }
        m_seq.clear();
        // Taken once the camera view is open, so just the shows that follow are counted.
        const int shows = screens.showsFinished;
        TvaqTarnCameraQtFrame *frame = screens.cameraView()->vaqTarnCameraQtFrame1;
        QCOMPARE(frame->PreviewMessage(), camera ? QString() : QStringLiteral("Keine Kamera gefunden"));
        QVERIFY(vaqtest::press(frame->btnSpeichern, Input::Mouse));
        // The delayed answer is still on its way here, so it arrives when the list is already
        // shown.
        if (leave)
            QVERIFY(screens.navigated([&] { screens.manager.ShowLastView(); }));
        QVERIFY(idle());
        // Gives a follow-up step after the end of the work time to run, so that an unwanted return
        // or restart would be seen by the checks below.
        QTest::qWait(50);
        QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), sent ? 1 : 0);
        QCOMPARE(screens.camera->Starts, starts);
        // Only the test's own way back may count as a show; one more would mean that the late
        // answer had navigated again.
        QCOMPARE(screens.showsFinished, shows + (leave ? 1 : 0));
        QVERIFY(leave ? screens.dvw() != nullptr : screens.cameraView() != nullptr);
        QCOMPARE(m_seq.filter(QRegularExpression(QStringLiteral("^W:"))),
                 warning.isEmpty() ? QStringList() : QStringList{warning});
    }
};

VAQ_TEST_MAIN(TestDvwViews)
#include "tst_dvwviews.moc"
