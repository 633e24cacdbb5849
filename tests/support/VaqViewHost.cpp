#include "VaqViewHost.h"

#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"

#include <QTest>

#include <optional>

namespace vaqtest {

ViewHost::ViewHost(TTarnViewName AZurueckView) : ViewScreen(QSize(790, 590)), FZurueckView(AZurueckView)
{
    registry.RegisterView(AZurueckView, FakeTarnView::Class(QStringLiteral("zurueck")));
}

bool ViewHost::showFrom(TTarnViewName AView, const TvaqTarnCargoParmsPtr &ACargo)
{
    if (!QTest::qWaitForWindowExposed(&container))
        return false;
    manager.ShowView(FZurueckView, false, nullptr);
    if (!QTest::qWaitFor([&] { return zurueck() && zurueck()->AfterShowFinishedCount > 0; }, 15000))
        return false;
    if (!navigate([&] { manager.ShowView(AView, false, ACargo); }))
        return false;
    return manager.Currentview()->ViewName() == AView;
}

FakeTarnView *ViewHost::zurueck() const
{
    return qobject_cast<FakeTarnView *>(manager.Currentview());
}

bool ViewHost::waitBack(int ATimeoutMs)
{
    return QTest::qWaitFor([&] { return zurueck() != nullptr; }, ATimeoutMs);
}

std::unique_ptr<TvaqTarnModelBelege> openBelegeModel(TvaqTarnApplGui *AAppl, TvaqDaBereichTyp ABereichTyp,
                                                     int ADakId, int ADapId)
{
    auto model = std::make_unique<TvaqTarnModelBelege>(nullptr, AAppl);
    model->SetBereichTyp(ABereichTyp);
    std::optional<bool> areas;
    model->LadeDaBereichAsync([&](bool ok) { areas = ok; });
    if (!QTest::qWaitFor([&] { return areas.has_value(); }, 15000) || !*areas)
        return nullptr;
    if (!model->memDaKopf->locate(QStringLiteral("dak_id"), ADakId))
        return nullptr;
    for (TvaqLbPosTyp kind : {TvaqLbPosTyp::ptGfPosition, TvaqLbPosTyp::ptGfPositionSub}) {
        std::optional<bool> loaded;
        model->LadeDaPosAsync(kind, [&](TvaqLbPosTyp, bool ok) { loaded = ok; });
        if (!QTest::qWaitFor([&] { return loaded.has_value(); }, 15000) || !*loaded)
            return nullptr;
    }
    if (!model->memDaPos->locate(QStringLiteral("dap_id"), ADapId))
        return nullptr;
    return model;
}

} // namespace vaqtest
