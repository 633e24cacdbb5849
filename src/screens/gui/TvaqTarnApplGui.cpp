#include "TvaqTarnApplGui.h"

#include "TvaqTarnGuiUtils.h"

#include "core/base/TarnMainThread.h"

namespace {

TvaqTarnApplGui *g_tarnApplGui = nullptr;

} // namespace

TvaqTarnApplGui::TvaqTarnApplGui()
{
    FHtmlStyles.clear();
    FHtmlStyles << QStringLiteral("p{font-size:20px;}");
}

TvaqTarnApplGui::~TvaqTarnApplGui()
{
    std::unique_ptr<TvaqTarnGuiUtils> utils = std::move(FGuiUtils);
    utils.reset();
    FHtmlStyles.clear();
}

TvaqTarnGuiUtils *TvaqTarnApplGui::GuiUtils()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!FGuiUtils)
        FGuiUtils = std::make_unique<TvaqTarnGuiUtils>(this);
    return FGuiUtils.get();
}

TvaqTarnApplGui *GetTarnApplGui()
{
    return g_tarnApplGui;
}

TvaqTarnApplGui *CreateTarnApplGui()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!g_tarnApplGui)
        g_tarnApplGui = new TvaqTarnApplGui();
    return g_tarnApplGui;
}

void FreeTarnApplGui()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    TvaqTarnApplGui *appl = std::exchange(g_tarnApplGui, nullptr);
    delete appl;
}
