#include "TarnViewRegistration.h"

#include "screens/views/TViewBelegDetail.h"
#include "screens/views/TViewBelegeUebersicht.h"
#include "screens/views/TViewBelegeVersandartikel.h"
#include "screens/views/TViewHautpmenue.h"
#include "screens/views/TViewInitialisierung.h"
#include "screens/views/TViewKommissionierenDetail.h"
#include "screens/views/TViewKopfDaten.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "screens/views/TViewLagerUmbuchenDetail.h"
#include "screens/views/TViewLogin.h"
#include "screens/views/TViewNachmagainierung.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "screens/views/TvaqTarnCameraView.h"
#include "screens/views/TvaqTarnDvwArtikelView.h"
#include "screens/views/TvaqTarnDvwGefallView.h"

void RegisterTarnViews()
{
    TvaqTarnBaseView::RegisterTarnView<TViewInitialisierung>(TTarnViewName::fnInit);
    TvaqTarnBaseView::RegisterTarnView<TViewLogin>(TTarnViewName::fnLogin);
    TvaqTarnBaseView::RegisterTarnView<TViewHautpmenue>(TTarnViewName::fnHauptmenue);
    TvaqTarnBaseView::RegisterTarnView<TViewBelegeUebersichtKommissionieren>(
        TTarnViewName::fnBelegeUebersichtKommissionieren);
    TvaqTarnBaseView::RegisterTarnView<TViewBelegeUebersichtWareneingang>(TTarnViewName::fnBelegeUebersichtWareneingang);
    TvaqTarnBaseView::RegisterTarnView<TViewKopfDaten>(TTarnViewName::fnBelegeKopfDaten);
    TvaqTarnBaseView::RegisterTarnView<TViewBelegDetailKommissionieren>(TTarnViewName::fnBelegePositionenKommissionieren);
    TvaqTarnBaseView::RegisterTarnView<TViewBelegDetailWareneingang>(TTarnViewName::fnBelegePositionenWareneingang);
    TvaqTarnBaseView::RegisterTarnView<TViewBelegeVersandartikel>(TTarnViewName::fnBelegeVersandartikel);
    TvaqTarnBaseView::RegisterTarnView<TViewKommissionierenDetail>(
        TTarnViewName::fnBelegePositionenKommissionierenDetail);
    TvaqTarnBaseView::RegisterTarnView<TViewWareneingangDetail>(TTarnViewName::fnBelegePositionenWareneingangDetail);
    TvaqTarnBaseView::RegisterTarnView<TvaqTarnDvwGefallView>(TTarnViewName::fnDvw4Gf);
    TvaqTarnBaseView::RegisterTarnView<TvaqTarnDvwArtikelView>(TTarnViewName::fnDvw4Artikel);
    TvaqTarnBaseView::RegisterTarnView<TvaqTarnCameraView>(TTarnViewName::fnDvwCamera);
    TvaqTarnBaseView::RegisterTarnView<TViewLagerUebersicht>(TTarnViewName::fnLagerUebersicht);
    TvaqTarnBaseView::RegisterTarnView<TViewLagerUmbuchenDetail>(TTarnViewName::fnLagerUmbuchenDetail);
    TvaqTarnBaseView::RegisterTarnView<TViewNachmagainierung>(TTarnViewName::fnNachmagazinierung);
}
