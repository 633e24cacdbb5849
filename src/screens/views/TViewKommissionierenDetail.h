#pragma once

#include "screens/views/TViewBelegePositionDetail.h"

class TFrameLbsAbgangBuchen;

// One picking position: its stock rows to book out of (booking-out frame) under the article
// strip with ordered, picked and open quantity. Each booking writes the position's booked
// total into its picked quantity; the view goes back to the positions view when the
// position is complete, or after every booking when the cargo asks for it.
class TViewKommissionierenDetail : public TViewBelegePositionDetail
{
    Q_OBJECT

public:
    TViewKommissionierenDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TFrameLbsAbgangBuchen *FrameLbsAbgangBuchen1 = nullptr;

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // The booking-out frame's field for its state, focused after each of its steps.
    QWidget *GetScanField() const override;

private:
    // The three quantity texts of the position (or sub-position) after the article is loaded.
    void RefreshArtikelInfoFrame(TvaqLbPosTyp APosTyp, const QString &AArtNr);
    // The list is loaded: the position agrees with its total (ANeuLaden loads the list again
    // for it), then the texts and the show's end. Without a total nothing is corrected.
    void ListeGeladen(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr,
                      std::optional<double> AMengeGesamt, TMengeGesamtLaden ANeuLaden);
    // A booking's total becomes the position's picked quantity; nothing is saved without one.
    void OnLbsAbgangListPostFinishedInt(bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                        std::optional<double> AMengeGesamt, bool APosErledigt);

    bool FDoFinishAfterPost = false;
};
