/*
 * Points the document-file model at one article and lets the base view load and show its files.
 */
#include "TvaqTarnDvwArtikelView.h"

#include "core/models/TvaqTarnDvwModel.h"
#include "toolkit/actions/TvaqcxGroupBox.h"
#include "toolkit/grid/GridView.h"

TvaqTarnDvwArtikelView::TvaqTarnDvwArtikelView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnDvwBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("TvaqTarnDvwArtikelView"));
    tvDvw->setOwnerClassName(QStringLiteral("TvaqTarnDvwArtikelView"));
    // Articles take no files or photos here.
    gbFunktionen->hide();
}

void TvaqTarnDvwArtikelView::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    TvaqTarnDvwBaseView::OnViewShow(ACargoParams, AAutoNotify);
    TvaqTarnDvwModel *model = Model();
    // Without an article cargo the model's current data stay as they are, and the list is loaded
    // for them.
    if (const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsDvwArtikel>(ACargoParams); cargo && model) {
        model->SetDvwDatenTyp(TDvwDatenTyp::dtdvw4Artikel);
        // Init comes before the article number so that nothing of an earlier business case or
        // article remains.
        model->DvwCurrentDaten.Init();
        model->DvwCurrentDaten.ArtNr = cargo->ArtNr;
    }
    LadeListe(AAutoNotify);
}
