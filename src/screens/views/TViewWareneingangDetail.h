#pragma once

#include "screens/views/TViewBelegePositionDetail.h"

class TFrameLbsZugangBuchen;

// One goods-receipt position: its bookings into storage places (booking-in frame) under the
// article strip with ordered, received and open quantity. Each booking or deletion writes
// the position's booked total into its received quantity; the view goes back to the
// positions view when the position is complete.
class TViewWareneingangDetail : public TViewBelegePositionDetail
{
    Q_OBJECT

public:
    TViewWareneingangDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TFrameLbsZugangBuchen *FrameLbsZugangBuchen1 = nullptr;

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // The booking-in frame's field for its state (the place scan), focused after each of its
    // steps.
    QWidget *GetScanField() const override;
    // The booking-in frame's free places stop following the location; no cargo kept.
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;

private:
    // Loads the article and shows it with the position's three quantity texts.
    void ShowArtikelInfo(const QString &AArtNr);
    void OnMengeGestamtChange(double AMengeGesamt, bool APosErledigt);
};
