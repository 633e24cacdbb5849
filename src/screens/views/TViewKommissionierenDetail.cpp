#include "TViewKommissionierenDetail.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "toolkit/grid/GridColumn.h"

#include <QPointer>
#include <QVBoxLayout>

TViewKommissionierenDetail::TViewKommissionierenDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TViewBelegePositionDetail(AOwner, AvaqTarnApplGui)
{
    FrameLbsAbgangBuchen1 = new TFrameLbsAbgangBuchen(pBaseViewContainer);
    FrameLbsAbgangBuchen1->setObjectName(QStringLiteral("FrameLbsAbgangBuchen1"));
    FrameLbsAbgangBuchen1->tvLbsAbgangList_Bearbeiten->setCaption(QStringLiteral("Funktionen"));
    FrameLbsAbgangBuchen1->OnStepDone = [this] { FocusScanField(); };
    FLayout->addWidget(FrameLbsAbgangBuchen1, 1);
}

void TViewKommissionierenDetail::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    AAutoNotify = false;
    FormResize();
    const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsKommissionierenDetail>(ACargoParams);
    if (cargo)
        FBelegeModel = cargo->BelegeModel;
    if (!cargo || !FBelegeModel) {
        // Nothing to load; the show still ends, so the main form does not wait for it.
        DoViewShowFinished();
        return;
    }
    SetMainSubHeaderText(FBelegeModel->TextPosition());
    FrameLbsAbgangBuchen1->OnLbsAbgangListPostFinished = [this](bool ASuccess, TvaqLbPosTyp APosTyp,
                                                                const QString &APosGuid,
                                                                std::optional<double> AMengeGesamt, bool APosErledigt) {
        OnLbsAbgangListPostFinishedInt(ASuccess, APosTyp, APosGuid, AMengeGesamt, APosErledigt);
    };
    FDoFinishAfterPost = cargo->DoFinishAfterPost;
    FrameLbsAbgangBuchen1->setEnabled(true);

    // A sub-position books against its own quantities.
    const TDetailMengen mengen = PositionMengen(cargo->PosDatenTyp);
    // The same load again: a correction writes only a total loaded after the position's row was read.
    const TMengeGesamtLaden neuLaden = [self = QPointer<TViewKommissionierenDetail>(this), cargo,
                                        mengen](std::function<void(std::optional<double>)> AFertig) {
        if (!self) {
            AFertig(std::nullopt);
            return;
        }
        self->FrameLbsAbgangBuchen1->LadeLbsAbgangList(cargo->PosDatenTyp, cargo->PosGuid, cargo->ArtNr,
                                                       cargo->LzrIdNr, mengen.Bestellt,
                                                       mengen.Bestellt - mengen.Kommissioniert, AFertig);
    };
    FrameArtikelInfo1->InitAsync(FvaqTarnApplGui, [this, cargo, mengen, neuLaden] {
        FrameLbsAbgangBuchen1->InitAsync(FvaqTarnApplGui, [this, cargo, mengen, neuLaden] {
            FrameLbsAbgangBuchen1->LadeLbsAbgangList(
                cargo->PosDatenTyp, cargo->PosGuid, cargo->ArtNr, cargo->LzrIdNr, mengen.Bestellt,
                mengen.Bestellt - mengen.Kommissioniert, [this, cargo, neuLaden](std::optional<double> AMengeGesamt) {
                    ListeGeladen(cargo->PosDatenTyp, cargo->PosGuid, cargo->ArtNr, AMengeGesamt, neuLaden);
                });
        });
    });
}

// The position takes what the server has reserved for it before anything is proposed or booked.
void TViewKommissionierenDetail::ListeGeladen(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr,
                                              std::optional<double> AMengeGesamt, TMengeGesamtLaden ANeuLaden)
{
    const auto fertig = [this, APosTyp, AArtNr] {
        RefreshArtikelInfoFrame(APosTyp, AArtNr);
        DoViewShowFinished();
    };
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || !lager->LbsAbgangListGelesen() || !AMengeGesamt) {
        fertig();
        return;
    }
    MengeAbgleichen(APosTyp, APosGuid, *AMengeGesamt, std::move(ANeuLaden), FrameLbsAbgangBuchen1,
                    [this, fertig](const TPosMengenAbgleich &AResult) {
                        if (AResult.Success)
                            FrameLbsAbgangBuchen1->SetMengen(AResult.Menge, AResult.Menge - AResult.MengeKs);
                        fertig();
                    });
}

QWidget *TViewKommissionierenDetail::GetScanField() const
{
    return FrameLbsAbgangBuchen1->ScanField();
}

void TViewKommissionierenDetail::RefreshArtikelInfoFrame(TvaqLbPosTyp APosTyp, const QString &AArtNr)
{
    FrameArtikelInfo1->RefreshData(AArtNr, 0, [this, APosTyp](bool) {
        TDetailMengen mengen = PositionMengen(APosTyp);
        if (const TvaqTarnDatenModel *daten = GetTarnDatenModel()) {
            const TArtikelInfoDaten artikel = TArtikelInfoDaten::FromModel(*daten);
            mengen.VkEinheit = artikel.art_vk_einh;
            mengen.VkFaktor = artikel.art_vk_menge;
        }
        const TDetailMengenTexte texte = DetailMengenTexte(mengen, MengeNachkomma());
        FrameArtikelInfo1->Load4CustomValuesWithoutRefresh(texte.Bestellt, texte.Kommissioniert, texte.Offen,
                                                           TArtikelInfoMengenType::aimtVKMengen);
    });
}

void TViewKommissionierenDetail::OnLbsAbgangListPostFinishedInt(bool ASuccess, TvaqLbPosTyp APosTyp,
                                                                const QString &, std::optional<double> AMengeGesamt,
                                                                bool APosErledigt)
{
    if (!ASuccess || !FBelegeModel)
        return;
    if (!AMengeGesamt) {
        RefreshArtikelInfoFrame(APosTyp, PositionText(APosTyp, QStringLiteral("artnr")));
        return;
    }
    FBelegeModel->PositionUpdateMengeKs(APosTyp, *AMengeGesamt, APosErledigt, [this, APosTyp](bool ASaved, bool AFertig) {
        RefreshArtikelInfoFrame(APosTyp, PositionText(APosTyp, QStringLiteral("artnr")));
        if (ASaved && (AFertig || FDoFinishAfterPost))
            DoFinishBack();
    });
}
