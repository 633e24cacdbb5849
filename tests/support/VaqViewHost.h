#pragma once

#include "FakeTarnView.h"
#include "VaqTestViews.h"

#include "core/base/TarnConstTypes.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "screens/framework/TvaqTarnViewManager.h"

#include <QWidget>

#include <memory>

class TvaqTarnApplGui;

namespace vaqtest {

// Views under test in a view manager of their own, shown in a window that fits the offscreen
// screen (a ViewScreen), on top of a fake view that stands for the view they return to.
//
//     ViewHost host(TTarnViewName::fnBelegePositionenKommissionieren);
//     host.registry.RegisterView(name, TvaqTarnBaseView::ViewClassOf<TMyView>());
//     QVERIFY(host.showFrom(name, cargo));     // the fake first, then the view, show finished
//     QVERIFY(host.waitBack());                // the view went back to the fake
class ViewHost : public ViewScreen
{
public:
    explicit ViewHost(TTarnViewName AZurueckView);

    template <class TView>
    TView *current() const
    {
        return qobject_cast<TView *>(manager.Currentview());
    }
    // The fake is shown, then AView with the cargo; true when AView has reported its show finished.
    bool showFrom(TTarnViewName AView, const TvaqTarnCargoParmsPtr &ACargo);
    // The fake is current again.
    bool waitBack(int ATimeoutMs = 15000);
    FakeTarnView *zurueck() const;

private:
    TTarnViewName FZurueckView;
};

// A documents model of the area type with the head ADakId current and its positions (and
// sub-positions) loaded, on the position ADapId; null when a step fails.
std::unique_ptr<TvaqTarnModelBelege> openBelegeModel(TvaqTarnApplGui *AAppl, TvaqDaBereichTyp ABereichTyp,
                                                     int ADakId, int ADapId);

} // namespace vaqtest
