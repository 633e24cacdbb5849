/*
 * Keeps the received quantity of one goods-receipt position in step with the total booked in the
 * booking-in frame. A show runs as a chain: the article strip is initialised, then the frame, then
 * the bookings are loaded and the position is compared with their total. After that each total the
 * frame reports goes to the document model, which saves it, and the strip is redrawn. The show and
 * the later bookings share the document model taken from the cargo.
 */
#include "TViewWareneingangDetail.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameLbsZugangBuchen.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QPointer>
#include <QVBoxLayout>

TViewWareneingangDetail::TViewWareneingangDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TViewBelegePositionDetail(AOwner, AvaqTarnApplGui)
{
    FrameLbsZugangBuchen1 = new TFrameLbsZugangBuchen(pBaseViewContainer);
    FrameLbsZugangBuchen1->setObjectName(QStringLiteral("FrameLbsZugangBuchen1"));
    // The field to focus depends on the frame's state, so it is asked for anew after each step.
    FrameLbsZugangBuchen1->OnStepDone = [this] { FocusScanField(); };
    FLayout->addWidget(FrameLbsZugangBuchen1, 1);
}

void TViewWareneingangDetail::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    AAutoNotify = false;
    // A null cargo or one of another type makes the cast empty; the view then goes on with the
    // document model it already has, if there is one.
    if (const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsWareneingangDetail>(ACargoParams)) {
        FBelegeModel = cargo->BelegeModel;
        FrameLbsZugangBuchen1->OnMengeGesamtChange = [this](double AMengeGesamt, bool APosErledigt) {
            OnMengeGestamtChange(AMengeGesamt, APosErledigt);
        };
    }
    if (!FBelegeModel) {
        DoViewShowFinished();
        return;
    }
    // The frame lives as long as the view, so a disabled state from an earlier show must not carry
    // over.
    FrameLbsZugangBuchen1->setEnabled(true);

    // The steps are nested because each needs the one before: the strip is initialised before it
    // is filled, and the frame before it loads bookings.
    FrameArtikelInfo1->InitAsync(FvaqTarnApplGui, [this] {
        ShowArtikelInfo(PositionText(TvaqLbPosTyp::ptGfPosition, QStringLiteral("artnr")));
        FrameLbsZugangBuchen1->InitAsync(FvaqTarnApplGui, [this] {
            // The frame's initialisation answers later, so the document model is checked again
            // before its tables are read.
            if (!FBelegeModel)
                return;
            const Table &kopf = *FBelegeModel->memDaKopf;
            const Table &pos = *FBelegeModel->memDaPos;
            const auto text = [](const Table &ATable, const char *AField) {
                return ATable.field(QString::fromLatin1(AField))->asString();
            };
            // The values are copied out of the current head and position records, so a repeated
            // load asks for the same position even if the current record has changed.
            TvaqLbsZugangParams params;
            params.KopfGuid = text(kopf, "dak_gfguid");
            params.PosGuid = text(pos, "dap_faguid");
            params.Nakurz = text(kopf, "dak_nakurz");
            params.ArtNr = text(pos, "dap_artnr");
            params.Einheit = text(pos, "dap_einh");
            const TDetailMengen mengen = PositionMengen(TvaqLbPosTyp::ptGfPosition);
            // With 10 ordered and 4 received, 6 are open. The difference is not limited here: 12
            // received gives -2.
            params.Offen = mengen.Bestellt - mengen.Kommissioniert;
            // The same load again: a correction writes only a total loaded after the row was read.
            const TMengeGesamtLaden neuLaden = [self = QPointer<TViewWareneingangDetail>(this),
                                                params](std::function<void(std::optional<double>)> AFertig) {
                // AFertig is called even when the view is gone, so that the waiting comparison
                // gets an answer: no total.
                if (!self) {
                    AFertig(std::nullopt);
                    return;
                }
                self->FrameLbsZugangBuchen1->LadeLbsZugang(
                    params, [AFertig](bool ASuccess, std::optional<double> AMengeGesamt) {
                        // A failed load counts as having no total. That differs from a total of 0,
                        // which is a real value.
                        AFertig(ASuccess ? AMengeGesamt : std::nullopt);
                    });
            };
            // The position takes what the server has received for it before anything is booked;
            // without a total from the server nothing is corrected.
            FrameLbsZugangBuchen1->LadeLbsZugang(params, [this, guid = params.PosGuid, neuLaden](
                                                             bool ASuccess, std::optional<double> AMengeGesamt) {
                if (!ASuccess || !AMengeGesamt)
                    return;
                // The guid read before the load goes along, so the total stays tied to the
                // position it was loaded for.
                MengeAbgleichen(TvaqLbPosTyp::ptGfPosition, guid, *AMengeGesamt, neuLaden, FrameLbsZugangBuchen1,
                                [this](const TPosMengenAbgleich &AResult) {
                                    if (AResult.Berichtigt)
                                        ShowArtikelInfo(PositionText(TvaqLbPosTyp::ptGfPosition,
                                                                     QStringLiteral("artnr")));
                                });
            });
            // Does not wait for the bookings: the show is reported finished as soon as their load
            // has been started.
            DoViewShowFinished();
        });
    });
}

QWidget *TViewWareneingangDetail::GetScanField() const
{
    return FrameLbsZugangBuchen1->ScanField();
}

void TViewWareneingangDetail::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
    FrameLbsZugangBuchen1->Verlassen();
}

// Reads the quantities from the position on each call, so a new quantity appears only if the model
// has taken it over before.
void TViewWareneingangDetail::ShowArtikelInfo(const QString &AArtNr)
{
    const TDetailMengenTexte texte = DetailMengenTexte(PositionMengen(TvaqLbPosTyp::ptGfPosition), MengeNachkomma());
    FrameArtikelInfo1->Load4CustomValues(AArtNr, texte.Bestellt, texte.Kommissioniert, texte.Offen,
                                         TArtikelInfoMengenType::aimtEKMengen);
}

// The strip is redrawn whether or not the save worked. The view goes back only when the position
// is both saved and complete; a complete position that could not be saved stays on view.
void TViewWareneingangDetail::OnMengeGestamtChange(double AMengeGesamt, bool APosErledigt)
{
    if (!FBelegeModel)
        return;
    FBelegeModel->PositionUpdateMengeKs(TvaqLbPosTyp::ptGfPosition, AMengeGesamt, APosErledigt,
                                        [this](bool ASaved, bool AFertig) {
                                            ShowArtikelInfo(PositionText(TvaqLbPosTyp::ptGfPosition,
                                                                         QStringLiteral("artnr")));
                                            if (ASaved && AFertig)
                                                DoFinishBack();
                                        });
}
