/*
 * Builds the screenshot states for the file lists of a business case or an article and for the
 * camera view. Each state pairs an identifier and a German caption with a function that drives the
 * form to the wanted picture and returns false as soon as a step fails. ShowGefall() logs in and
 * opens the list; ShowCamera() and UploadNachlesen() go on from there. Server faults have to be in
 * place before the step that sends the command they concern, so their position within a function
 * matters.
 */
#include "ScreenshotStates.h"

#include "FakeCameraSource.h"
#include "screens/frames/TvaqTarnCameraQtFrame.h"
#include "screens/framework/TDimmerForm.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/framework/TvaqTarnCargoParms.h"
#include "screens/views/PaneSplitter.h"
#include "screens/views/TvaqTarnCameraView.h"
#include "screens/views/TvaqTarnDvwGefallView.h"

#include "lib/TestAppServer.h"
#include "toolkit/actions/TvaqcxButton.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

using enum TTarnViewName;

namespace {

// The files of a business case, opened as the positions view does it.
bool ShowGefall(ScreenshotContext &c, const QString &AGfNr)
{
    if (!c.LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")))
        return false;
    auto cargo = std::make_shared<TvaqTarnCargoParamsDvwGefall>();
    // The first two characters of the number are passed on separately: "AB240503" gives "AB" here
    // and stays whole in GfNr.
    cargo->GfKreis = AGfNr.left(2);
    cargo->GfNr = AGfNr;
    c.Form.ViewManager()->ShowView(fnDvw4Gf, false, cargo);
    return c.WaitForView(fnDvw4Gf);
}

bool ShowCamera(ScreenshotContext &c)
{
    if (!ShowGefall(c, QStringLiteral("AB240503")))
        return false;
    auto *foto = c.Find<QWidget>(QStringLiteral("vaqButton2"));
    // The condition can never hold, so this wait only serves to fail, handing over the name of the
    // missing button in the same way as a real wait.
    if (!foto)
        return c.WaitFor([] { return false; }, QStringLiteral("Knopf Foto hinzufügen"), 0);
    c.Tap(foto);
    return c.WaitForView(fnDvwCamera);
}

// An upload whose answer is lost after the server stored the file; the list read back is
// held, so the dimmer shows what is read and why.
bool UploadNachlesen(ScreenshotContext &c)
{
    if (!ShowGefall(c, QStringLiteral("AB240503")))
        return false;
    auto *view = qobject_cast<TvaqTarnDvwBaseView *>(c.CurrentView());
    if (!view)
        return c.WaitFor([] { return false; }, QStringLiteral("Dateiansicht"), 0);
    const QString path = QDir::temp().filePath(QStringLiteral("Lieferschein-Scan.pdf"));
    QFile file(path);
    // The checks run from left to right: nothing is written if the file can't be opened, and a
    // write of fewer than 2000 bytes counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2000, 'x')) != 2000)
        return c.WaitFor([] { return false; }, QStringLiteral("Datei zum Hochladen"), 0);
    // Closed before the upload starts, because QFile buffers its writes and the view would
    // otherwise read a file that may still be incomplete.
    file.close();
    // Replaces the file dialog with a function that returns the path at once, so no dialog waits
    // for input. The path is captured by value, as the view keeps the function beyond this scope.
    view->OpenDialog = [path](QWidget *) { return QStringList{path}; };
    ServerFault lost;
    lost.kind = ServerFault::Kind::DropAfterCommand;
    lost.command = QStringLiteral("DvwAddDokument");
    lost.times = 1;
    c.Server.addFault(lost);
    // Added only now, after ShowGefall() has opened the view, so that the first reading of the
    // list isn't held as well. Only the reading that follows the lost answer is meant to hang.
    c.Server.addFault(ServerFault::delayed(QStringLiteral("DvwGetDokList4GF"), 60000));
    c.Tap(view->vaqButton1);
    // The text is awaited first: a busy form alone would not show that the dimmer already says
    // what is being read.
    return c.WaitFor([&] { return !c.Form.DimmerForm()->Text().isEmpty(); }, QStringLiteral("Text des Dimmers"))
           && c.WaitBusy();
}

} // namespace

// Each state does its own login, directly or through ShowGefall(), and takes nothing over from the
// state before it.
QList<ScreenshotState> DvwStates()
{
    return {
        {QStringLiteral("dateien-vorgang"), QStringLiteral("Dateien eines Vorgangs"),
         [](ScreenshotContext &c) { return ShowGefall(c, QStringLiteral("AB240501")); }},
        {QStringLiteral("dateien-vorschau"), QStringLiteral("Dateien eines Vorgangs mit der Vorschau der Datei"),
         [](ScreenshotContext &c) {
             if (!ShowGefall(c, QStringLiteral("AB240501")))
                 return false;
             auto *splitter = c.Find<PaneSplitter>(QStringLiteral("cxSplitter1"));
             if (!splitter)
                 return c.WaitFor([] { return false; }, QStringLiteral("Vorschau"), 0);
             // The button toggles, so this counts on the pane being closed when the view opens.
             c.Tap(splitter->toggleButton());
             return c.WaitFor([&] { return splitter->isPaneOpen(); }, QStringLiteral("Vorschau offen"))
                    && c.WaitForView(fnDvw4Gf);
         }},
        {QStringLiteral("dateien-artikel"), QStringLiteral("Dateien eines Artikels (ohne Funktionen)"),
         [](ScreenshotContext &c) {
             if (!c.LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")))
                 return false;
             auto cargo = std::make_shared<TvaqTarnCargoParamsDvwArtikel>();
             cargo->ArtNr = QStringLiteral("6001");
             c.Form.ViewManager()->ShowView(fnDvw4Artikel, false, cargo);
             return c.WaitForView(fnDvw4Artikel);
         }},
        {QStringLiteral("dateien-liste-nicht-gelesen"),
         QStringLiteral("Dateien eines Vorgangs: die Liste konnte nicht gelesen werden, Hinzufügen gesperrt"),
         [](ScreenshotContext &c) {
             // Must come before ShowGefall(), since opening the view is what reads the list. The
             // count of 1 limits the refusal to that first reading.
             c.Server.addFault(ServerFault::refused(QStringLiteral("DvwGetDokList4GF"),
                                                   QStringLiteral("Die Datenbank antwortet nicht."), 1));
             if (!ShowGefall(c, QStringLiteral("AB240501")) || !c.WaitError())
                 return false;
             // The error acknowledged: the view as the user then sees it.
             c.Tap(c.Form.FehlerMeldungsForm()->btnOk);
             return c.WaitFor([&] { return !c.Form.FehlerMeldungsForm()->isVisible(); },
                              QStringLiteral("Fehlermeldung quittiert"))
                    && c.WaitForView(fnDvw4Gf);
         }},
        {QStringLiteral("dateien-ergebnis-unbekannt"),
         QStringLiteral("Dateien eines Vorgangs: Antwort des Uploads verloren, die Liste wird gelesen"),
         [](ScreenshotContext &c) { return UploadNachlesen(c); }},
        {QStringLiteral("kamera-ohne-kamera"), QStringLiteral("Kamera, wenn keine angeschlossen ist"),
         [](ScreenshotContext &c) { return ShowCamera(c); }},
        {QStringLiteral("kamera-bild"), QStringLiteral("Kamera mit Livebild (ein Testbild)"),
         [](ScreenshotContext &c) {
             // A camera of made pictures in place of the system's for this one state.
             TvaqTarnViewRegistry &registry = TvaqTarnViewRegistry::Global();
             // The registry is global, so the registered class is kept here and put back below.
             // Without that, later camera views would show the made pictures too.
             const TvaqTarnViewClass program = registry.ViewClass(fnDvwCamera);
             registry.RegisterView(fnDvwCamera, [](TvaqTarnApplGui *AAppl) -> TvaqTarnBaseView * {
                 auto *view = new TvaqTarnCameraView(nullptr, AAppl);
                 // The source is set while the view is being created, before the view manager gets
                 // to show it.
                 view->vaqTarnCameraQtFrame1->SetFrameSource(std::make_unique<FakeCameraSource>());
                 return view;
             });
             // The result is held in a variable instead of being returned at once, so the
             // registration is also restored when the camera view did not appear.
             const bool shown = ShowCamera(c);
             registry.RegisterView(fnDvwCamera, program);
             return shown;
         }},
    };
}
