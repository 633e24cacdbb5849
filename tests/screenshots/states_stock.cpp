/*
 * Builds the screenshot states for the stock overview. They open it from the main menu; most then
 * run a search through Suche(), which types a text and waits until the expected frame is visible,
 * initialised and no longer loading. The search text decides which frame appears, so each caller
 * passes the getter of the frame it expects along with the text.
 */
#include "ScreenshotStates.h"

#include "screens/frames/TFrameBestandsInfoArtikel.h"
#include "screens/frames/TFrameBestandsinfoLagerort.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QStackedWidget>

using enum TTarnViewName;

namespace {

// Logged in, the stock overview opened from its tile in the main menu.
bool OpenUebersicht(ScreenshotContext &c)
{
    return c.OpenTile(QStringLiteral("cxButton3"), fnLagerUebersicht);
}

// Looks the view up afresh on each call and gives null if another view is current. It is therefore
// used only after OpenUebersicht() has succeeded.
TViewLagerUebersicht *Uebersicht(ScreenshotContext &c) { return qobject_cast<TViewLagerUebersicht *>(c.CurrentView()); }

// Scanned into the search field: the text and Enter; then the frame shown,
// initialised and no work running.
bool Suche(ScreenshotContext &c, const QString &AText, const std::function<TBaseFrame *()> &AFrame)
{
    // The search field needs the focus first, so that the keys and Enter arrive there.
    Uebersicht(c)->edtSuche->setFocus();
    c.Type(AText);
    c.Press(Qt::Key_Return);
    const bool shown = c.WaitFor(
        [&] {
            // The getter is called at each check rather than once before the search, because the
            // frame may appear only as a result of it.
            TBaseFrame *frame = AFrame();
            return frame && frame->isVisible() && frame->InitDone() && c.Form.AsyncWorkCount() <= 0;
        },
        QStringLiteral("Bestand zu ") + AText);
    // Pauses after a failed wait too; the result was stored before, so the pause doesn't affect
    // it.
    c.Settle(400);
    return shown;
}

} // namespace

QList<ScreenshotState> StockStates()
{
    return {
        {QStringLiteral("lager-uebersicht"), QStringLiteral("Lagerübersicht aus dem Hauptmenü: leere Suche"),
            [](ScreenshotContext &c) { return OpenUebersicht(c); }},
        {QStringLiteral("lager-artikel"), QStringLiteral("Lagerübersicht: Bestand eines Artikels je Lagerort"),
            [](ScreenshotContext &c) {
                // The && keeps Suche() from running when the overview did not open, as it uses the
                // view without testing for null.
                return OpenUebersicht(c) && Suche(c, QStringLiteral("5001"), [&c]() -> TBaseFrame * {
                    return Uebersicht(c)->LagerArtikelInfoFrame();
                });
            }},
        {QStringLiteral("lager-lagerort"), QStringLiteral("Lagerübersicht: Bestand eines Lagerorts je Lagerplatz"),
            [](ScreenshotContext &c) {
                return OpenUebersicht(c) && Suche(c, QStringLiteral("962"), [&c]() -> TBaseFrame * {
                    return Uebersicht(c)->LagerOrtBestandInfoFrame();
                });
            }},
        {QStringLiteral("lager-lagerort-hauptlager"),
            QStringLiteral("Lagerübersicht: Bestand des Hauptlagers, vierstellige Mengen"),
            [](ScreenshotContext &c) {
                // The same frame as for 962 with another storage location, chosen for its
                // four-digit quantities.
                return OpenUebersicht(c) && Suche(c, QStringLiteral("961"), [&c]() -> TBaseFrame * {
                    return Uebersicht(c)->LagerOrtBestandInfoFrame();
                });
            }},
        {QStringLiteral("lager-lo-auswahl"), QStringLiteral("Lagerübersicht: Auswahl des Lagerorts"),
            [](ScreenshotContext &c) {
                if (!OpenUebersicht(c))
                    return false;
                c.Tap(c.Find<QWidget>(QStringLiteral("btnLagerOrtAuswahl")));
                // No search here: the button changes the page within the same view, so the current
                // page is compared instead of waiting for a view or frame.
                const bool shown = c.WaitFor(
                    [&] { return Uebersicht(c)->pcMain->currentWidget() == Uebersicht(c)->tsLagerOrtAuswahl; },
                    QStringLiteral("Seite Lagerort-Auswahl"));
                c.Settle(400);
                return shown;
            }},
        {QStringLiteral("lager-artikel-unbekannt"),
            QStringLiteral("Lagerübersicht: Suche nach einem unbekannten Artikel"),
            [](ScreenshotContext &c) {
                // An unknown text also leads to the article frame. The wait in Suche() asks for no
                // records, so an empty result satisfies it.
                return OpenUebersicht(c) && Suche(c, QStringLiteral("GIBTSNICHT"), [&c]() -> TBaseFrame * {
                    return Uebersicht(c)->LagerArtikelInfoFrame();
                });
            }},
    };
}
