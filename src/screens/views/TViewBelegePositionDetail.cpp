/*
 * Serves as the base of views that show one document position: it puts the article strip at the
 * top of FLayout and reads headings, quantities and texts from the documents model. Each reader
 * tests FBelegeModel first, a QPointer that turns null once the model is gone, and then returns
 * empty values instead of failing. Quantity corrections run through the model with a callback,
 * which checks again that the view still lives before it touches anything.
 */
#include "TViewBelegePositionDetail.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"
#include "util/TvaqStringFunctions.h"

#include <QVBoxLayout>

TViewBelegePositionDetail::TViewBelegePositionDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    FLayout = new QVBoxLayout(pBaseViewContainer);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FrameArtikelInfo1 = new TFrameArtikelInfo(pBaseViewContainer);
    FrameArtikelInfo1->setObjectName(QStringLiteral("FrameArtikelInfo1"));
    FLayout->addWidget(FrameArtikelInfo1);
}

QString TViewBelegePositionDetail::GetMainHeaderText() const
{
    const QString bereich = FBelegeModel ? FBelegeModel->TextBereich() : QString();
    return TvaqStringFunctions::AddToString(TvaqTarnBaseView::GetMainHeaderText(), bereich, QStringLiteral(" - "));
}

QString TViewBelegePositionDetail::GetMainSubHeaderText() const
{
    // Without this test a missing model would still have to yield a text; the null string avoids a
    // subheader made of a lone line break.
    if (!FBelegeModel)
        return QString();
    return FBelegeModel->TextAuftrag() + QLatin1Char('\n') + FBelegeModel->TextPosition();
}

void TViewBelegePositionDetail::resizeEvent(QResizeEvent *AEvent)
{
    TvaqTarnBaseView::resizeEvent(AEvent);
    FormResize();
}

void TViewBelegePositionDetail::FormResize()
{
    FrameArtikelInfo1->DoResize();
}

TDetailMengen TViewBelegePositionDetail::PositionMengen(TvaqLbPosTyp APosTyp) const
{
    TDetailMengen mengen;
    if (!FBelegeModel)
        return mengen;
    const Table *table = FBelegeModel->PosTable(APosTyp);
    // The prefix selects the column family: "menge" is read as dap_menge for a position and
    // das_menge for a sub-position, both from the table's current row.
    const QString prefix = TvaqTarnModelBelege::PosPrefix(APosTyp);
    mengen.Bestellt = table->field(prefix + QStringLiteral("menge"))->asFloat();
    mengen.Kommissioniert = table->field(prefix + QStringLiteral("mengeks"))->asFloat();
    mengen.Einheit = table->field(prefix + QStringLiteral("einh"))->asString();
    return mengen;
}

QString TViewBelegePositionDetail::PositionText(TvaqLbPosTyp APosTyp, const QString &AField) const
{
    if (!FBelegeModel)
        return QString();
    return FBelegeModel->PosTable(APosTyp)->field(TvaqTarnModelBelege::PosPrefix(APosTyp) + AField)->asString();
}

int TViewBelegePositionDetail::MengeNachkomma() const
{
    return FvaqTarnApplGui->AppServerCore()->SettingsCache().MengeNachkomma();
}

void TViewBelegePositionDetail::MengeAbgleichen(TvaqLbPosTyp APosTyp, const QString &AGuid, double AMengeGesamt,
                                                TMengeGesamtLaden ANeuLaden, QWidget *ABuchen,
                                                std::function<void(const TPosMengenAbgleich &AResult)> AWeiter)
{
    // Guarded pointers, because the answer can arrive after the view or the booking frame was
    // destroyed. The two are checked separately.
    const auto fertig = [self = QPointer<TViewBelegePositionDetail>(this), buchen = QPointer<QWidget>(ABuchen),
                         weiter = std::move(AWeiter)](const TPosMengenAbgleich &AResult) {
        if (!self)
            return;
        // Stock and document apart: nothing may be booked from here.
        if (!AResult.Success && buchen)
            buchen->setEnabled(false);
        // Runs after a failure too, so AWeiter has to look at Success itself.
        if (weiter)
            weiter(AResult);
    };
    // With no model the callback gets a default-constructed result at once, before this method
    // returns; callers must cope with both timings.
    if (FBelegeModel)
        FBelegeModel->PositionMengeAbgleichen(APosTyp, AGuid, AMengeGesamt, std::move(ANeuLaden), fertig);
    else
        fertig(TPosMengenAbgleich());
}
