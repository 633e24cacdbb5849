#include "TViewLagerUebersicht.h"

#include "screens/frames/FrameControls.h"
#include "screens/frames/TFrameBestandsInfoArtikel.h"
#include "screens/frames/TFrameBestandsinfoLagerort.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using FrameControls::bindEnterKey;
using FrameControls::makeAction;

TViewLagerUebersicht::TViewLagerUebersicht(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewLagerUebersicht"));
    actDatenErmitteln = makeAction(this, "actDatenErmitteln", QStringLiteral("Daten Ermitteln"),
                                   [this] { DatenErmittelnInt(true); });
    actLagerOrtAuswahl = makeAction(this, "actLagerOrtAuswahl", QStringLiteral("LO-Auswahl"),
                                    [this] { pcMain->setCurrentWidget(tsLagerOrtAuswahl); });

    auto *layout = new QVBoxLayout(pBaseViewContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QStackedWidget(pBaseViewContainer);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);

    tsLagerUebersicht = new QWidget(pcMain);
    tsLagerUebersicht->setObjectName(QStringLiteral("tsLagerUebersicht"));
    auto *uebersicht = new QVBoxLayout(tsLagerUebersicht);
    auto *gbSuche = new TvaqcxGroupBox(QStringLiteral("Suche"), tsLagerUebersicht);
    gbSuche->setObjectName(QStringLiteral("gbSuche"));
    auto *suche = new QHBoxLayout(gbSuche);
    edtSuche = new TvaqcxTextEdit(gbSuche);
    edtSuche->setObjectName(QStringLiteral("edtSuche"));
    edtSuche->setUpperCase(true);
    if (GuiSystem())
        GuiSystem()->ecs_Groß_Schwarz.apply(edtSuche);
    suche->addWidget(edtSuche, 1);
    for (TvaqAction *action : {actDatenErmitteln, actLagerOrtAuswahl}) {
        auto *button = new TvaqButton(gbSuche);
        button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
        button->setAction(action);
        button->setMinimumSize(160, 50);
        button->setFocusPolicy(Qt::NoFocus); // the scanner keeps typing into edtSuche
        suche->addWidget(button);
    }
    uebersicht->addWidget(gbSuche);
    pDatenFrame = new TvaqPanel(tsLagerUebersicht);
    pDatenFrame->setObjectName(QStringLiteral("pDatenFrame"));
    auto *daten = new QVBoxLayout(pDatenFrame);
    daten->setContentsMargins(0, 0, 0, 0);
    uebersicht->addWidget(pDatenFrame, 1);
    pcMain->addWidget(tsLagerUebersicht);

    tsLagerOrtAuswahl = new QWidget(pcMain);
    tsLagerOrtAuswahl->setObjectName(QStringLiteral("tsLagerOrtAuswahl"));
    auto *auswahl = new QVBoxLayout(tsLagerOrtAuswahl);
    FrameLagerAuswahl1 = new TFrameLagerAuswahl(tsLagerOrtAuswahl);
    FrameLagerAuswahl1->setObjectName(QStringLiteral("FrameLagerAuswahl1"));
    auswahl->addWidget(FrameLagerAuswahl1);
    pcMain->addWidget(tsLagerOrtAuswahl);

    bindEnterKey(edtSuche, QStringLiteral("TViewLagerUebersicht.edtSuche"), [this] { DatenErmittelnInt(true); });
}

TViewLagerUebersicht::~TViewLagerUebersicht() = default;

void TViewLagerUebersicht::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    AAutoNotify = false;
    pcMain->setCurrentWidget(tsLagerUebersicht);
    FrameLagerAuswahl1->OnLagerAuswahl = [this](int AId) {
        vaqGuard(QStringLiteral("TViewLagerUebersicht.LagerOrtGewaehlt"), [this, AId] { LagerOrtGewaehlt(AId); });
    };
    FrameLagerAuswahl1->SetLagerOrtOnly(true);
    QPointer<TViewLagerUebersicht> self(this);
    FrameLagerAuswahl1->InitAsync(FvaqTarnApplGui, [self, ACargoParams] {
        if (self)
            self->ViewShowContinue(ACargoParams);
    });
}

void TViewLagerUebersicht::ViewShowContinue(const TvaqTarnCargoParmsPtr &ACargoParams)
{
    TakeFramesOut();
    if (auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsLagerUebersicht>(ACargoParams)) {
        FCurrentCargoParams = cargo;
        if (!cargo->ArtNr.isEmpty()) {
            edtSuche->setText(cargo->ArtNr);
        } else if (cargo->ClearEingabe) {
            edtSuche->clear();
            edtSuche->setFocus();
        }
        FKontextSuche = edtSuche->text();
        if (!edtSuche->text().isEmpty())
            DatenErmittelnInt(false);
        FUmbuchenZuLpIdNr = cargo->ZuLpIdNr;
    }
    DoViewShowFinished();
}

void TViewLagerUebersicht::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams)
{
    ACargoParams = FTempCargoParams;
}

TViewLagerUebersicht::TSuche TViewLagerUebersicht::SucheAus(const QString &AText,
                                                            const TvaqEAN128::TDecodeMultiResult &ADecoded)
{
    TSuche suche;
    suche.Art = TSuche::Artikel;
    if (!ADecoded.Success) {
        suche.ArtNr = AText;
        return suche;
    }
    switch (ADecoded.ValueType) {
    case bdvArtikel:
        suche.ArtNr = ADecoded.Value;
        break;
    case bdvEan:
        suche.Ean = ADecoded.Value;
        break;
    case bdvLzrIdNr:
        suche.LzrIdNr = ADecoded.Value.toInt();
        break;
    case bdvLagerort:
        suche.Art = TSuche::Lagerort;
        suche.LagerortIdNr = ADecoded.Value.toInt();
        break;
    case bdvLagerplatz:
        suche.Art = TSuche::Lagerort;
        suche.LagerplatzIdNr = ADecoded.Value.toInt();
        break;
    default:
        suche.Art = TSuche::NichtUnterstuetzt;
        break;
    }
    return suche;
}

void TViewLagerUebersicht::DatenErmittelnInt(bool AClear)
{
    const QString text = edtSuche->text();
    // What the opener gave with its search (restocking: the location left out, the pane texts,
    // the target place) belongs to that search; the user's search for another text drops it.
    if (AClear && text != FKontextSuche) {
        FCurrentCargoParams.reset();
        FUmbuchenZuLpIdNr = 0;
    }
    const TSuche suche = SucheAus(text, TvaqEAN128::Decode128Multi(text));
    switch (suche.Art) {
    case TSuche::Artikel:
        MakeFrameArtikelBestand(AClear, suche.ArtNr, suche.Ean, suche.LzrIdNr);
        break;
    case TSuche::Lagerort:
        MakeFrameLagerOrtBestand(AClear, suche.LagerortIdNr, suche.LagerplatzIdNr);
        break;
    case TSuche::NichtUnterstuetzt:
        FvaqTarnApplGui->LogCore()->LogWarnung(QStringLiteral("Barcode Decode not Implementet"), QString());
        break;
    }
    FocusScanField();
}

QWidget *TViewLagerUebersicht::GetScanField() const
{
    return edtSuche;
}

void TViewLagerUebersicht::TakeFramesOut()
{
    for (QWidget *frame : std::initializer_list<QWidget *>{FLagerArtikelInfoFrame, FLagerOrtBestandInfoFrame}) {
        if (!frame)
            continue;
        pDatenFrame->layout()->removeWidget(frame);
        frame->hide();
    }
}

void TViewLagerUebersicht::ShowInDatenFrame(QWidget *AFrame)
{
    if (pDatenFrame->layout()->indexOf(AFrame) < 0) {
        TakeFramesOut();
        pDatenFrame->layout()->addWidget(AFrame);
    }
    AFrame->show();
}

void TViewLagerUebersicht::MakeFrameArtikelBestand(bool AClear, const QString &AArtNr, const QString &AEan,
                                                   int ALzrIdNr)
{
    if (!FLagerArtikelInfoFrame) {
        FLagerArtikelInfoFrame = new TFrameBestandsInfoArtikel(pDatenFrame);
        FLagerArtikelInfoFrame->setObjectName(QStringLiteral("FLagerArtikelInfoFrame"));
        FLagerArtikelInfoFrame->hide();
    }
    TFrameBestandsInfoArtikel *frame = FLagerArtikelInfoFrame;
    if (AClear)
        FLagerArtikelInfoSaveGridRecordNo = 0;
    SetMainSubHeaderText(frame->MainSubHeaderText());
    frame->OnFrameFinished = [this](QObject *ASender, TTarnViewName ANext, const TvaqTarnCargoParmsPtr &ACargo) {
        FrameFinished(ASender, ANext, ACargo);
    };
    ShowInDatenFrame(frame);
    if (!FLagerArtikelInfoFrameInit) {
        FLagerArtikelInfoFrameInit = true;
        frame->InitAsync(FvaqTarnApplGui, {});
    }
    const TvaqTarnCargoParamsLagerUebersicht defaults;
    const TvaqTarnCargoParamsLagerUebersicht &cargo = FCurrentCargoParams ? *FCurrentCargoParams : defaults;
    frame->LadeDatenAsync(AArtNr, AEan, ALzrIdNr, FLagerArtikelInfoSaveGridRecordNo, cargo.NotLoIdNr,
                          cargo.CustomInfo1, cargo.CustomInfo2, cargo.CustomInfo3);
    frame->DoResize();
}

void TViewLagerUebersicht::MakeFrameLagerOrtBestand(bool AClear, int ALagerortIdNr, int ALagerplatzIdNr)
{
    if (!FLagerOrtBestandInfoFrame) {
        FLagerOrtBestandInfoFrame = new TFrameBestandsinfoLagerort(pDatenFrame);
        FLagerOrtBestandInfoFrame->setObjectName(QStringLiteral("FLagerOrtBestandInfoFrame"));
        FLagerOrtBestandInfoFrame->hide();
    }
    TFrameBestandsinfoLagerort *frame = FLagerOrtBestandInfoFrame;
    if (AClear)
        FLagerOrtBestandInfoSaveGridRecordNo = 0;
    SetMainSubHeaderText(QString());
    frame->OnFrameFinished = [this](QObject *ASender, TTarnViewName ANext, const TvaqTarnCargoParmsPtr &ACargo) {
        FrameFinished(ASender, ANext, ACargo);
    };
    ShowInDatenFrame(frame);
    if (!FLagerOrtBestandInfoFrameInit) {
        FLagerOrtBestandInfoFrameInit = true;
        frame->InitAsync(FvaqTarnApplGui, {});
    }
    QPointer<TViewLagerUebersicht> self(this);
    frame->LadeDatenAsync(ALagerortIdNr, ALagerplatzIdNr, FLagerOrtBestandInfoSaveGridRecordNo, [self, frame] {
        if (self && frame)
            self->SetMainSubHeaderText(QStringLiteral("Lagerort: ") + frame->MainSubHeaderText());
    });
    frame->DoResize();
}

void TViewLagerUebersicht::FrameFinished(QObject *ASender, TTarnViewName AShowNextView,
                                         const TvaqTarnCargoParmsPtr &ACargoParams)
{
    auto back = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
    // Coming back keeps what the opener of the overview gave (restocking: the location left
    // out, the texts of the panes and the target place).
    if (FCurrentCargoParams) {
        back->NotLoIdNr = FCurrentCargoParams->NotLoIdNr;
        back->CustomInfo1 = FCurrentCargoParams->CustomInfo1;
        back->CustomInfo2 = FCurrentCargoParams->CustomInfo2;
        back->CustomInfo3 = FCurrentCargoParams->CustomInfo3;
        back->ZuLpIdNr = FCurrentCargoParams->ZuLpIdNr;
    }
    const int saveRecordNo = ACargoParams ? ACargoParams->SaveRecordNo : 0;
    if (ASender == FLagerOrtBestandInfoFrame)
        FLagerOrtBestandInfoSaveGridRecordNo = saveRecordNo;
    else if (ASender == FLagerArtikelInfoFrame)
        FLagerArtikelInfoSaveGridRecordNo = saveRecordNo;

    if (AShowNextView == TTarnViewName::fnLagerUmbuchenDetail) {
        back->ClearEingabe = false;
        if (FUmbuchenZuLpIdNr > 0)
            if (auto umbuchen = std::dynamic_pointer_cast<TvaqTarnCargoParmsUmbuchenDetail>(ACargoParams))
                umbuchen->LpIdnr = FUmbuchenZuLpIdNr;
    } else if (AShowNextView == TTarnViewName::fnLagerUebersicht) {
        back->ArtNr = edtSuche->text();
    }
    FTempCargoParams = back;
    DoFinish(AShowNextView, ACargoParams);
}

void TViewLagerUebersicht::LagerOrtGewaehlt(int ALagerortIdNr)
{
    pcMain->setCurrentWidget(tsLagerUebersicht);
    edtSuche->setText(QStringLiteral("96") + QString::number(ALagerortIdNr));
    edtSuche->setFocus();
    actDatenErmitteln->trigger();
}
