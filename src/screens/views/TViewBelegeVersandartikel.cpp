/*
 * Lets the user add a shipping article to a document by entering quantity and weight and pressing
 * the article's button. Each show takes the documents model from the cargo, reads the article rows
 * from the master data and builds the buttons again only if those rows changed. A press validates
 * both fields, sends the insert to the model asynchronously and leaves the view once the insert
 * succeeded. FEinfuegenLaeuft blocks further presses in between, and FScanField remembers which
 * field should get the focus next.
 */
#include "TViewBelegeVersandartikel.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "settings/TvaqXmlSettings.h"
#include "screens/frames/FrameControls.h"
#include "screens/framework/FlowLayout.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/os/TvaqGuiFunctions.h"
#include "core/base/TarnGuard.h"
#include "util/VaqExceptionGuard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A group text no shipping article has: the first row always starts a group.
const QString cKeineGruppe(38, QLatin1Char('?'));

} // namespace

TViewBelegeVersandartikel::TViewBelegeVersandartikel(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseViewWithSidebar(AOwner, AvaqTarnApplGui)
{
    auto *layout = new QVBoxLayout(pBaseViewContainer);

    auto *pnlTop = new QWidget(pBaseViewContainer);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    // Both number fields are made here so that they look and react alike. The event filter is what
    // lets eventFilter select the text on a click; a field without it would keep its old digits
    // while typing.
    const auto mengenFeld = [this](const char *AName, double AWert) {
        auto *edit = new TvaqcxCurrencyEdit;
        edit->setObjectName(QString::fromLatin1(AName));
        edit->setDisplayFormat(QStringLiteral(",0.00;- ,0.00"));
        edit->setValue(AWert);
        edit->setMinimumWidth(160);
        edit->installEventFilter(this);
        if (GuiSystem())
            GuiSystem()->ecs_Groß_Schwarz.apply(edit);
        return edit;
    };
    edtMenge = mengenFeld("edtMenge", 1);
    // The weight starts at 0, which EingabeFehler refuses, so a weight has to be entered before a
    // button inserts anything. The quantity of 1 is already valid.
    edtGewicht = mengenFeld("edtGewicht", 0);
    FrameControls::addGroup(pnlTop, "gbMenge", QStringLiteral("Menge"), {edtMenge});
    FrameControls::addGroup(pnlTop, "gbGewicht", QStringLiteral("Gewicht"), {edtGewicht});
    top->addStretch(1);
    layout->addWidget(pnlTop);

    auto *gbVersandartikel = new TvaqcxGroupBox(QStringLiteral("Versandartikel"), pBaseViewContainer);
    gbVersandartikel->setObjectName(QStringLiteral("gbVersandartikel"));
    auto *versand = new QVBoxLayout(gbVersandartikel);
    ScrollBoxButtons = new QScrollArea(gbVersandartikel);
    ScrollBoxButtons->setObjectName(QStringLiteral("ScrollBoxButtons"));
    ScrollBoxButtons->setFrameShape(QFrame::NoFrame);
    ScrollBoxButtons->setWidgetResizable(true);
    ScrollBoxButtons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    versand->addWidget(ScrollBoxButtons);
    layout->addWidget(gbVersandartikel, 1);

    // Only the number pad in the sidebar.
    gbFunktionenOben->hide();
    gbFunktionenUnten->hide();
    gbNumblock = new TvaqcxGroupBox(pnlSidebar);
    gbNumblock->setObjectName(QStringLiteral("gbNumblock"));
    gbNumblock->setFixedHeight(300);
    auto *numblock = new QVBoxLayout(gbNumblock);
    Numblock = new TvaqNumblockFrame(gbNumblock);
    numblock->addWidget(Numblock);
    pnlSidebar->layout()->addWidget(gbNumblock);
}

QList<TVersandArtikel> TViewBelegeVersandartikel::VersandArtikelRows(const Table &AVersandartikel)
{
    // Read in place: the master data's cursor stays where it is.
    QList<int> columns;
    // The columns are looked up by name once instead of for each row. Their order must match the
    // members of TVersandArtikel, because the aggregate below is filled by position: index 3 is
    // Gruppe, index 4 GruppeBez.
    for (const char *field : {"art_nr", "art_bez1", "art_bez2", "gruppe", "gruppebez"})
        columns << AVersandartikel.field(QString::fromLatin1(field))->index();
    QList<TVersandArtikel> rows;
    for (int row = 0; row < AVersandartikel.recordCount(); ++row) {
        const auto text = [&](int AColumn) { return AVersandartikel.valueAt(row, columns[AColumn]).toString(); };
        rows.append({text(0), text(1), text(2), text(3), text(4)});
    }
    return rows;
}

QList<TVersandGruppe> TViewBelegeVersandartikel::VersandGruppen(const QList<TVersandArtikel> &ARows)
{
    QList<TVersandGruppe> gruppen;
    // The start value differs from an empty group text as well, so even a first row without a
    // group opens one. Otherwise gruppen.last() below would run on an empty list.
    QString vorherigeGruppe = cKeineGruppe;
    for (const TVersandArtikel &row : ARows) {
        if (row.Gruppe != vorherigeGruppe) {
            vorherigeGruppe = row.Gruppe;
            // The caption comes from the first row of the run; a different GruppeBez in later rows
            // of the same group has no effect. Groups A, A, B, A give three entries with 2, 1 and
            // 1 articles.
            gruppen.append({row.GruppeBez, {}});
        }
        gruppen.last().Artikel.append(row);
    }
    return gruppen;
}

QString TViewBelegeVersandartikel::EingabeFehler(double AMenge, double AGewicht)
{
    // The quantity is checked before the weight, so 0 and 0 reports the quantity only.
    // OnVersandButtonClick picks the field to correct in the same order.
    if (AMenge == 0)
        return QStringLiteral("Menge darf nicht 0 sein");
    if (AMenge < 0)
        return QStringLiteral("Menge darf nicht negativ sein");
    if (AGewicht == 0)
        return QStringLiteral("Gewicht darf nicht 0 sein");
    if (AGewicht < 0)
        return QStringLiteral("Gewicht darf nicht negativ sein");
    return QString();
}

QList<TvaqcxButton *> TViewBelegeVersandartikel::VersandButtons() const
{
    // No container exists until the first BuildButtons, for instance when no data model was there
    // on show.
    if (!FButtonContainer)
        return {};
    return FButtonContainer->findChildren<TvaqcxButton *>();
}

void TViewBelegeVersandartikel::BuildButtons(const QList<TVersandArtikel> &ARows)
{
    // takeWidget gives up the scroll area's ownership, so the old container is deleted here
    // together with its captions, cells and buttons. On the first build it returns null, which
    // delete accepts. Button pointers from an earlier VersandButtons call are invalid afterwards.
    delete ScrollBoxButtons->takeWidget();
    FButtonContainer = new QWidget;
    FButtonContainer->setObjectName(QStringLiteral("pnlVersandButtons"));
    auto *layout = new QVBoxLayout(FButtonContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto ppi = [this](int AValue) { return TvaqGuiFunctions::GetRealVallue4CurrentPPI(AValue, this); };

    // These sizes stay in force when a setting cannot be read. The reads are assigned one by one:
    // if the width is read as 150 and the height then fails, the buttons become 150 by 60.
    int width = 120;
    int height = 60;
    vaqTarnGuard(
        QStringLiteral("TViewBelegeVersandartikel.BuildButtons"),
        [&] {
            auto *settings = FvaqTarnApplGui->AppServerCore()->Settings();
            width = settings->ReadInteger(QStringLiteral("Kommissionieren"), QStringLiteral("VersandButtonWidth"));
            height = settings->ReadInteger(QStringLiteral("Kommissionieren"), QStringLiteral("VersandButtonHeight"));
        },
        [this](const QString &AMessage) { FvaqTarnApplGui->LogCore()->LogFehler(AMessage, QString()); });

    for (const TVersandGruppe &gruppe : VersandGruppen(ARows)) {
        auto *caption = new TvaqcxLabel(gruppe.Caption, FButtonContainer);
        caption->setObjectName(QStringLiteral("lblVersandGruppe"));
        caption->setTextFormat(Qt::PlainText);
        caption->setMinimumHeight(ppi(30));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        if (GuiSystem())
            GuiSystem()->ecs_Normal_Schwarz.apply(caption);
        layout->addWidget(caption);

        auto *flowPanel = new QWidget(FButtonContainer);
        flowPanel->setObjectName(QStringLiteral("fpVersandGruppe"));
        // No spacing of its own, because the cells bring their margins along: two neighbouring
        // buttons stand 5 + 5 = 10 apart before scaling.
        auto *flow = new FlowLayout(flowPanel, 0, 0);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const TVersandArtikel &artikel : gruppe.Artikel) {
            // The margin of 5 on every side, as the cell around the button.
            auto *cell = new QWidget(flowPanel);
            auto *cellLayout = new QHBoxLayout(cell);
            const int margin = ppi(5);
            cellLayout->setContentsMargins(margin, margin, margin, margin);
            auto *button = new TvaqcxButton(cell);
            // "&&": an ampersand of the description is shown, not taken as a shortcut mark.
            QString text = artikel.Bez1 + QLatin1Char('\n') + artikel.Bez2;
            button->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
            // The configured sizes are unscaled values and go through the same PPI conversion as
            // the margins and the caption height.
            button->setFixedSize(ppi(width), ppi(height));
            // The article number travels with the button; OnVersandButtonClick reads it from here
            // for the insert, not from the shown text.
            button->vaqCargo = artikel.ArtNr;
            button->setFocusPolicy(Qt::NoFocus); // the quantity or weight keeps the focus
            // The view is the context object, so the connection ends with it. The captured button
            // is the sender itself and therefore exists when its signal arrives.
            connect(button, &QPushButton::clicked, this, [this, button] {
                vaqGuard(QStringLiteral("TViewBelegeVersandartikel.OnVersandButtonClick"),
                         [this, button] { OnVersandButtonClick(button); });
            });
            cellLayout->addWidget(button);
            flow->addWidget(cell);
        }
        layout->addWidget(flowPanel);
    }
    layout->addStretch(1);
    // Set only after the layout is filled; from here on the scroll area owns the container until
    // the next build takes it back.
    ScrollBoxButtons->setWidget(FButtonContainer);
    // Recorded after the buttons stand, as the state OnViewShow compares the next rows with.
    FBuiltRows = ARows;
    FButtonsBuilt = true;
}

void TViewBelegeVersandartikel::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    // A cargo that is null or of another type ends the show here, with AAutoNotify and the model
    // from an earlier show left as they were.
    const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsVersandArtikel>(ACargoParams);
    if (!cargo)
        return;
    FBelegModel = cargo->BelegeModel;
    // The view reports the end of its show itself, through DoViewShowFinished below.
    AAutoNotify = false;
    FEinfuegenLaeuft = false;

    if (TvaqTarnDatenModel *daten = GetTarnDatenModel()) {
        // The comparison covers all five texts of each row and their order, so a changed
        // description alone leads to a rebuild. Without a data model the buttons already built
        // remain.
        const QList<TVersandArtikel> rows = VersandArtikelRows(*daten->memVersandartikel);
        if (!FButtonsBuilt || rows != FBuiltRows)
            BuildButtons(rows);
    }

    edtMenge->setValue(1);
    edtGewicht->setValue(0);
    // The field is chosen before the focus is set, so a refusal from an earlier show no longer
    // decides it. The weight comes first because the quantity already holds a usable 1.
    FScanField = edtGewicht;
    FocusScanField();
    DoViewShowFinished();
}

void TViewBelegeVersandartikel::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams)
{
    // Nothing is handed back from this view: whatever pointer the caller passed in is emptied.
    ACargoParams.reset();
}

QWidget *TViewBelegeVersandartikel::GetScanField() const
{
    // FScanField is null until the first show has chosen a field.
    return FScanField ? FScanField : edtGewicht;
}

bool TViewBelegeVersandartikel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A click or tap into a field selects its whole text, so that what is typed next
    // replaces it (after the edit has placed its cursor).
    if (AEvent->type() == QEvent::MouseButtonRelease && (AWatched == edtMenge || AWatched == edtGewicht)) {
        auto *edit = static_cast<TvaqcxCurrencyEdit *>(AWatched);
        // The zero timer waits until the release event has been handled. With the edit as context,
        // the call is dropped if the edit is destroyed first. The event is not consumed; the base
        // class still gets it.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return TvaqTarnBaseViewWithSidebar::eventFilter(AWatched, AEvent);
}

void TViewBelegeVersandartikel::OnVersandButtonClick(TvaqcxButton *Sender)
{
    if (FEinfuegenLaeuft || !FBelegModel)
        return;
    // What is typed counts, also while the field still has the focus.
    for (TvaqcxCurrencyEdit *edit : {edtMenge, edtGewicht})
        if (edit->vaqModifiedSinceEnter())
            edit->vaqValidateEdit();
    // Read after the validation above: the buttons take no focus, so a press does not make the
    // field lose it, and freshly typed digits need that explicit step to count.
    const double menge = edtMenge->value();
    const double gewicht = edtGewicht->value();
    const QString fehler = EingabeFehler(menge, gewicht);
    // Nothing has been sent yet, so the press can simply be repeated. Quantity 2 with weight 0
    // leads back to the weight; quantity 0 leads to the quantity, whatever the weight is.
    if (!fehler.isEmpty()) {
        // Closing the message focuses the field to correct, its text selected.
        FScanField = menge <= 0 ? edtMenge : edtGewicht;
        FvaqTarnApplGui->LogCore()->LogFehler(fehler, QString());
        return;
    }
    FScanField = edtGewicht;

    TTarnAddNewPositionParams params;
    // Init comes before the assignments so that it cannot overwrite them. Quantity and weight are
    // each entered twice: typing 2 and 0.5 gives Menge and MengeKS 2, Gewicht and GewichtKS 0.5.
    params.Init();
    params.AddNewPosition = true;
    params.Menge = menge;
    params.MengeKS = menge;
    params.Gewicht = gewicht;
    params.GewichtKS = gewicht;
    // Set before the call, so that an answer arriving at once clears it and does not leave it
    // standing.
    FEinfuegenLaeuft = true;
    // The answer may come after the view is gone; the callback then does nothing.
    QPointer<TViewBelegeVersandartikel> self(this);
    FBelegModel->PositionLadeEingabeV10Async(Sender->vaqCargo, 0, TvaqLbPosTyp::ptGfPosition, params,
                                             [self](const TPositionEingabeResultV10 &AResult) {
                                                 if (!self)
                                                     return;
                                                 // Cleared on failure as well: the view stays open
                                                 // with its values, and the user can press again.
                                                 self->FEinfuegenLaeuft = false;
                                                 if (AResult.Success)
                                                     self->DoFinishBack();
                                             });
}
