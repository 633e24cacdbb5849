#pragma once

#include "core/models/TBaseModel.h"
#include "screens/framework/TvaqTarnBaseView.h"
#include "screens/views/TBelegeDetailMengen.h"

#include "types/vaqLagerConstTypes.h"

#include <QPointer>

#include <functional>

class QVBoxLayout;
class TFrameArtikelInfo;
class TvaqTarnModelBelege;
struct TPosMengenAbgleich;

// What the picking and goods-receipt detail views share: the article strip at the top, the
// documents model of the overview that opened them and their header lines (area; order and
// position).
class TViewBelegePositionDetail : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    TViewBelegePositionDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TFrameArtikelInfo *FrameArtikelInfo1 = nullptr;

protected:
    // The view name's caption, " - " and the area (when there is one).
    QString GetMainHeaderText() const override;
    // Order and position on two lines (the main form escapes the text and breaks its lines).
    QString GetMainSubHeaderText() const override;
    void resizeEvent(QResizeEvent *AEvent) override;

    // The article strip lays itself out again.
    void FormResize();
    // Ordered, picked and unit of the current position or sub-position.
    TDetailMengen PositionMengen(TvaqLbPosTyp APosTyp) const;
    // A text field of the current position or sub-position ("artnr": dap_artnr / das_artnr).
    QString PositionText(TvaqLbPosTyp APosTyp, const QString &AField) const;
    // Decimals of quantities (settings cache).
    int MengeNachkomma() const;
    // After a good list load: the position or sub-position AGuid takes the booked total, from
    // the list loaded again by ANeuLaden when a correction is due (the documents model's
    // PositionMengeAbgleichen). When it could not, ABuchen (the booking frame) takes no input
    // until the next show. AWeiter follows while the view lives.
    void MengeAbgleichen(TvaqLbPosTyp APosTyp, const QString &AGuid, double AMengeGesamt, TMengeGesamtLaden ANeuLaden,
                         QWidget *ABuchen, std::function<void(const TPosMengenAbgleich &AResult)> AWeiter);

    // Takes the rest of the view below the article strip.
    QVBoxLayout *FLayout = nullptr;
    QPointer<TvaqTarnModelBelege> FBelegeModel;
};
