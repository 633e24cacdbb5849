#include "TarnViewRegistration.h"

#include "screens/views/TViewHautpmenue.h"
#include "screens/views/TViewInitialisierung.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "screens/views/TViewLagerUmbuchenDetail.h"
#include "screens/views/TViewLogin.h"
#include "screens/views/TViewNachmagainierung.h"

void RegisterTarnViews()
{
    TvaqTarnBaseView::RegisterTarnView<TViewInitialisierung>(TTarnViewName::fnInit);
    TvaqTarnBaseView::RegisterTarnView<TViewLogin>(TTarnViewName::fnLogin);
    TvaqTarnBaseView::RegisterTarnView<TViewHautpmenue>(TTarnViewName::fnHauptmenue);
    TvaqTarnBaseView::RegisterTarnView<TViewLagerUebersicht>(TTarnViewName::fnLagerUebersicht);
    TvaqTarnBaseView::RegisterTarnView<TViewLagerUmbuchenDetail>(TTarnViewName::fnLagerUmbuchenDetail);
    TvaqTarnBaseView::RegisterTarnView<TViewNachmagainierung>(TTarnViewName::fnNachmagazinierung);
}
