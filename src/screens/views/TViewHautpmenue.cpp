/*
 * Shows the main menu as coloured tiles and prepares the data models the other views work with.
 * Each tile is bound to an action that finishes this view and names the next one, with a cargo
 * where that view needs it. On show, settings decide which tiles appear, the client list is filled
 * on request, and the models are created and, if asked, loaded. Choosing another client changes
 * the user info and loads the data again, so the show may be reported as finished more than once.
 */
#include "TViewHautpmenue.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnGuard.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/framework/FlowLayout.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TarnViewActions.h"
#include "settings/TvaqXmlSettings.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxComboBox.h"
#include "toolkit/os/TvaqGuiFunctions.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A tile's own sheet: its colour and white 40-px text whatever skin the application has; a
// darker shade while pressed and a dark frame while it has the keyboard focus.
QString TileStyleSheet(const QColor &AColor)
{
    // darker(125) divides the brightness by 1.25: the green tile with 128 drops to about 102 while
    // pressed.
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-family: \"Segoe UI\"; "
                          "font-size: 40px; border: none; }"
                          "QPushButton:pressed { background-color: %2; }"
                          "QPushButton:focus { border: 5px solid rgb(40, 40, 40); }")
        .arg(AColor.name(), AColor.darker(125).name());
}

} // namespace

TViewHautpmenue::TViewHautpmenue(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewHautpmenue"));

    alMain = new TvaqActionList(this);
    actKommissionieren = AddAction(QStringLiteral("actKommissionieren"), QStringLiteral("Kommissionieren"),
                                   TTarnViewName::fnBelegeUebersichtKommissionieren);
    actWareneingang = AddAction(QStringLiteral("actWareneingang"), QStringLiteral("Wareneingang"),
                                TTarnViewName::fnBelegeUebersichtWareneingang);
    // The cargo is built by a function at each press, so every visit gets a fresh object with
    // ClearEingabe set.
    actLagerUebersicht = AddAction(QStringLiteral("actLagerUebersicht"), QStringLiteral("Lagerübersicht"),
                                   TTarnViewName::fnLagerUebersicht, [] {
                                       auto cargo = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
                                       cargo->ClearEingabe = true;
                                       return cargo;
                                   });
    actNachnagazinierung = AddAction(QStringLiteral("actNachnagazinierung"), QStringLiteral("Nachmagazinierung"),
                                     TTarnViewName::fnNachmagazinierung);
    alMain->Loaded();

    pMandant = new TvaqPanel(pBaseViewContainer);
    pMandant->setObjectName(QStringLiteral("pMandant"));
    pMandant->setFixedHeight(cTouchHoehe + 8); // the box a finger's height, within the row's margins
    pMandant->hide(); // until a client list needs it
    cbMandant = new TvaqcxComboBox(pMandant);
    cbMandant->setObjectName(QStringLiteral("cbMandant"));
    cbMandant->setFixedWidth(161);
    TvaqVorEditLabel *caption = cbMandant->vaqProperties()->VorLabel();
    caption->setText(QStringLiteral("Mandant"));
    caption->setWidth(120);
    caption->setVisible(true);
    if (TGuiSystem *gui = GuiSystem())
        gui->cxDefaultEditStyleController1.apply(cbMandant);
    // The signal also fires when code changes the index, not just on a user's choice;
    // FillMandanten has to block it for that reason.
    connect(cbMandant, &QComboBox::currentIndexChanged, this,
            [this] { vaqGuard(QStringLiteral("TViewHautpmenue.cbMandantPropertiesChange"), [this] { SetMandant(); }); });
    auto *mandantRow = new QHBoxLayout(pMandant);
    mandantRow->setContentsMargins(10, 4, 10, 4);
    mandantRow->addSpacing(125);
    mandantRow->addWidget(cbMandant);
    mandantRow->addStretch(1);

    pRest = new TvaqPanel(pBaseViewContainer);
    pRest->setObjectName(QStringLiteral("pRest"));
    FlowPanel1 = new QWidget(pRest);
    FlowPanel1->setObjectName(QStringLiteral("FlowPanel1"));
    // Must exist before the first AddTile, which adds to FlowPanel1's layout. The actions are
    // needed by then too.
    auto *flow = new FlowLayout(FlowPanel1, 20, 20);
    flow->setContentsMargins(20, 20, 20, 20);
    // The order of these calls is the order of the tiles in the panel.
    cxButton1 = AddTile(QStringLiteral("cxButton1"), actKommissionieren, QColor(13, 156, 176));
    cxButton2 = AddTile(QStringLiteral("cxButton2"), actWareneingang, QColor(167, 197, 6));
    cxButton3 = AddTile(QStringLiteral("cxButton3"), actLagerUebersicht, QColor(0, 128, 0));
    cxButton4 = AddTile(QStringLiteral("cxButton4"), actNachnagazinierung, QColor(255, 0, 128));
    auto *rest = new QVBoxLayout(pRest);
    rest->setContentsMargins(0, 0, 0, 0);
    rest->addWidget(FlowPanel1, 1);

    auto *layout = new QVBoxLayout(pBaseViewContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pMandant);
    layout->addWidget(pRest, 1);
}

TViewHautpmenue::~TViewHautpmenue()
{
    // The data model ends with the main menu. Code that fetches it through GetTarnDatenModel has
    // to reckon with null.
    FreeTarnDatenModel();
}

TvaqAction *TViewHautpmenue::AddAction(const QString &AName, const QString &ACaption, TTarnViewName ANextView,
                                       std::function<TvaqTarnCargoParmsPtr()> ACargo)
{
    auto *action = new TvaqAction(ACaption, this);
    action->setObjectName(AName);
    // ACargo is called when the action runs, not here; without one the next view gets an empty
    // cargo pointer. The name also labels the action in the guard text.
    TarnViewOnExecute(action, this, QStringLiteral("TViewHautpmenue.") + AName,
                      [this, ANextView, ACargo] { DoFinish(ANextView, ACargo ? ACargo() : TvaqTarnCargoParmsPtr()); });
    alMain->addAction(action);
    return action;
}

TvaqcxButton *TViewHautpmenue::AddTile(const QString &AName, TvaqAction *AAction, const QColor &AColor)
{
    auto *tile = new TvaqcxButton(FlowPanel1);
    tile->setObjectName(AName);
    tile->setFixedSize(400, 200);
    tile->setAutoDefault(true); // Enter as well as Space
    tile->setStyleSheet(TileStyleSheet(AColor));
    // SetActionsVisible switches the action and not the button, so hiding a tile depends on this
    // link.
    tile->setAction(AAction);
    FlowPanel1->layout()->addWidget(tile);
    return tile;
}

void TViewHautpmenue::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    // InitDatenModelAsync reports the end of the show, which may be after this method has
    // returned.
    AAutoNotify = false;
    SetActionsVisible();
    const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsHauptmenue>(ACargoParams);
    // The client list and the data are loaded only when the cargo asks for it. With any other
    // cargo, or none, the models are merely created and the data stay as they are.
    if (cargo && cargo->LoadMandanten) {
        FillMandanten();
        InitDatenModelAsync(true);
    } else {
        InitDatenModelAsync(false);
    }
}

void TViewHautpmenue::SetActionsVisible()
{
    TvaqXmlSettings *settings = FvaqTarnApplGui->AppServerCore()->Settings();
    // actLagerUebersicht is not listed, so no setting here hides its tile.
    const std::pair<TvaqAction *, QString> tiles[] = {
        {actKommissionieren, QStringLiteral("HMKommissionieren")},
        {actWareneingang, QStringLiteral("HMWareneingang")},
        {actNachnagazinierung, QStringLiteral("HMNachmagazinierung")},
    };
    // A setting found nowhere is reported and leaves its tile as it is; the show goes on.
    for (const auto &[action, key] : tiles)
        vaqTarnGuard(
            QStringLiteral("TViewHautpmenue.SetActionsVisible"),
            [&] { action->setVisible(settings->ReadBoolean(QStringLiteral("Allgemein"), key)); },
            [this](const QString &AMessage) { FvaqTarnApplGui->LogCore()->LogFehler(AMessage, QString()); });
}

void TViewHautpmenue::InitDatenModelAsync(bool ALoadData)
{
    // This runs on every show and after every client change, so the three create functions are
    // called repeatedly and have to allow that.
    TvaqTarnDatenModel *daten = CreateTarnDatenModel(FvaqTarnApplGui);
    CreateTarnLagerModel(FvaqTarnApplGui);
    CreateTarnDvwModel(FvaqTarnApplGui);
    // Without a load the show is finished synchronously, before this method returns.
    if (!ALoadData) {
        DoViewShowFinished();
        return;
    }
    // The result is ignored: the show also finishes after a failed load, so the menu does not stay
    // waiting. The guarded pointer covers a view destroyed during the load.
    daten->InitAsync([self = QPointer<TViewHautpmenue>(this)](bool) {
        if (self)
            self->DoViewShowFinished();
    });
}

void TViewHautpmenue::FillMandanten()
{
    TvaqTarnUserInfo *user = FvaqTarnApplGui->UserInfo();
    const QStringList &clients = user->MandantenErlaubt();
    // With one client or none there is nothing to choose, so the row disappears and the box keeps
    // its old content.
    if (clients.size() < 2) {
        pMandant->hide();
        return;
    }
    pMandant->show();
    // Filling an empty combo box selects its first entry. Unblocked, that would call SetMandant,
    // switch the user to the first client and start a second load. The block lasts until the
    // method ends and so covers setCurrentIndex too.
    const QSignalBlocker noClientChange(cbMandant);
    cbMandant->clear();
    cbMandant->addItems(clients);
    // A current client missing from the allowed list gives -1, which leaves the box without a
    // selection.
    cbMandant->setCurrentIndex(int(clients.indexOf(user->UserInfoRec().Mandant)));
}

void TViewHautpmenue::SetMandant()
{
    const int index = cbMandant->currentIndex();
    // No selection, as after clearing the box, must not write an empty client into the user info.
    if (index < 0)
        return;
    TvaqTarnUserInfo *user = FvaqTarnApplGui->UserInfo();
    // Works on a copy of the whole record, so the other user data are written back unchanged.
    TvaqTarnUserInfoRec rec = user->UserInfoRec();
    rec.Mandant = cbMandant->itemText(index);
    user->SetUserInfo(rec);
    // Comes after SetUserInfo, so that the load starts with the new client already in place.
    InitDatenModelAsync(true);
}
