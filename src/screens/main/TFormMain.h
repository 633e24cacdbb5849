#pragma once

#include "core/base/TvaqTarnAsyncCore.h"
#include "toolkit/forms/TvaqIndividualForm.h"
#include "types/IvaqProtocol.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class ActivityIndicator;
class QFrame;
class QLabel;
class QStatusBar;
class QToolButton;
class TDimmerForm;
class TFormMainInput;
class TStatusBleibendLabel;
class TvaqAction;
class TvaqActionList;
class TvaqPanel;
class TvaqTarnBaseView;
class TvaqTarnFehlerMeldungForm;
class TvaqTarnHtmlLabel;
class TvaqTarnViewManager;
class TvaqcxLabel;

// The one top-level window. It owns the global GUI application object, the view manager and
// the two overlays over the view container, frames every view with a header (back button,
// two-line title, user and client labels) and a status bar (activity indicator and status
// icon, status text), and shows what the core reports: status messages and errors (status
// channel), the busy state (busy notifier) and the user (user information).
//
// Made once in main after the view registrations; the first view (fnInit) is shown when the
// form is ready after its first show. While the busy count is above zero and while the error
// overlay shows, input to the views follows TFormMainInput's rules; while the error overlay
// shows, the actions are suspended (they keep their Enabled state, none runs; an enabling
// meanwhile applies when the overlay closes). Closing it focuses the view's scan field.
// Lasting infos show in the status line, which turns pale yellow while it holds them, before
// whatever status text comes meanwhile, until the user's next key or tap; a later one is added
// in front of them. Nothing above the status bar changes size, so no control of a view moves.
class TFormMain : public TvaqIndividualForm
{
    Q_OBJECT

public:
    // FormCreate.
    explicit TFormMain(QWidget *AOwner = nullptr);
    // FormDestroy: unbinds from the status channel, busy notifier and user information, then
    // frees the view manager (and every view), the shared stock and document-file models, the
    // overlays and last the GUI application object.
    ~TFormMain() override;

    // Header: back button left, title in the middle, logo with user and client right; a
    // yellow bar along its bottom edge.
    TvaqPanel *pHeader = nullptr;
    QFrame *Shape1 = nullptr;
    TvaqPanel *pHeaderLinks = nullptr;
    QToolButton *vaqButton1 = nullptr;
    TvaqPanel *pHEaderMitte = nullptr;
    TvaqTarnHtmlLabel *htHeader = nullptr;
    TvaqPanel *pHeaderRechts = nullptr;
    QLabel *cxImage1 = nullptr;
    TvaqcxLabel *lblUser = nullptr;
    TvaqcxLabel *lblMandant = nullptr;
    // The views lie in it; both overlays cover it.
    TvaqPanel *pViewContainer = nullptr;
    // Panel 0: the activity indicator and the status icon, one visible at a time (the icon's
    // image index is kept in its property "Tag"); panel 1: "AC"; panel 2: the status text.
    QStatusBar *dxStatusBar1 = nullptr;
    ActivityIndicator *dxActivityIndicator1 = nullptr;
    QLabel *ImgStatus = nullptr;
    QLabel *lblStatusPanel1 = nullptr;
    QLabel *lblStatusText = nullptr;
    // Before the status text: the lasting infos, newest first; hidden while there is none.
    TStatusBleibendLabel *lblStatusBleibend = nullptr;
    TvaqActionList *alMain = nullptr;
    TvaqAction *actZurueck = nullptr;       // "Zurück": the view manager's back navigation
    TvaqAction *actEinstellungen = nullptr; // no handler; takes part in the enabling rule only

    TvaqTarnViewManager *ViewManager() const { return FViewManager; }
    TDimmerForm *DimmerForm() const { return FDimmerForm; }
    TvaqTarnFehlerMeldungForm *FehlerMeldungsForm() const { return FFehlerMeldungsForm; }
    TFormMainInput *Input() const { return FInput; }
    int AsyncWorkCount() const { return FAsyncWorkCount; }
    QString HeaderContent1() const { return FHeaderContent1; }
    QString HeaderContent2() const { return FHeadercontent2; }
    bool ActionsSuspended() const { return FActionsSuspended; }
    QStringList BleibendeTexte() const { return FBleibendeTexte; }

    // The header's HTML: the first line bold, the second below it. Both texts are escaped and
    // every line break in them becomes a line break of the header.
    static QString HeaderHtml(const QString &AText1, const QString &AText2);
    // The window on the first start (no stored placement): the screen's available area when
    // that is 1280 x 800 or smaller (a terminal has no window manager to maximize it), else
    // the designed placement.
    static QRect ErsterStartGeometrie(const QRect &AVerfuegbar, const QRect &ADesign);

protected:
    // The first view once the form has been shown.
    void OnFormReady() override;

private:
    void CreateComponents();
    void PlaceForFirstStart();
    void FormShow();
    void FormDestroy();
    void SetHeader(const QString &AText1, const QString &AText2);
    void SetActionsEnabled(bool AEnable, const QStringList &AExceptNames);
    void SetActionsSuspended(bool ASuspended);
    void ShowStatusImage(int AImageIndex);
    void OnLogInt(TvaqProtocolType AProtocolType, const QString &AShort, const QString &ALong);
    void OnLogBleibendInt(const QString &AShort, const QString &ALong);
    // The user typed or tapped: the lasting texts shown until now go once that input is handled.
    void BleibendGesehen();
    void ShowBleibend();
    void OnAsyncWorkInt(TvaqTarnAsyncWorkType AAsyncWorkType);
    void OnUserInfoChangedInt();
    void OnDoViewShowInt(TvaqTarnBaseView *ACurrentView);
    void OnDoViewShowFinishedInt(TvaqTarnBaseView *ACurrentView);
    void OnSetMainSubHeaderTextInt(TvaqTarnBaseView *AView, const QString &AText);
    bool FormKeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    void actZurueckExecute();

    TDimmerForm *FDimmerForm = nullptr;
    TvaqTarnFehlerMeldungForm *FFehlerMeldungsForm = nullptr;
    TvaqTarnViewManager *FViewManager = nullptr;
    int FAsyncWorkCount = 0;
    QString FHeaderContent1;
    QString FHeadercontent2;

    TFormMainInput *FInput = nullptr;
    bool FActionsSuspended = false;
    // Enabled states set while suspended, by action name; applied when the suspension ends.
    QHash<QString, bool> FEnabledAfterSuspension;
    QStringList FBleibendeTexte;
    // How many of the first lasting texts were on screen at the user's last input.
    qsizetype FBleibendGesehen = 0;
};
