#include "TvaqTarncxGridPopupMenue.h"

#include "TvaqTarnApplGui.h"

#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "core/base/TarnGuard.h"
#include "toolkit/grid/GridView.h"

#include <QMenu>

TvaqTarncxGridPopupMenue *TvaqTarncxGridPopupMenue::Attach(GridView *AGrid)
{
    if (!AGrid)
        return nullptr;
    if (auto *existing = AGrid->findChild<TvaqTarncxGridPopupMenue *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TvaqTarncxGridPopupMenue(AGrid);
}

TvaqTarncxGridPopupMenue::TvaqTarncxGridPopupMenue(GridView *AGrid)
    : QObject(AGrid), m_grid(AGrid)
{
    m_save = new QAction(QStringLiteral("Layout speichern"), this);
    m_toggle = new QAction(QStringLiteral("Detail View Header einblenden/ausblenden"), this);
    QMenu *menu = AGrid->headerMenu();
    menu->addAction(m_save);
    menu->addAction(m_toggle);
    connect(m_save, &QAction::triggered, this, [this] {
        vaqTarnGuard(QStringLiteral("TvaqTarncxGridPopupMenue.LayoutSpeichern"), [this] { LayoutSpeichern(); });
    });
    connect(m_toggle, &QAction::triggered, this, &TvaqTarncxGridPopupMenue::DetailHeaderUmschalten);
}

void TvaqTarncxGridPopupMenue::LayoutSpeichern()
{
    TvaqTarnApplGui *appl = GetTarnApplGui();
    if (!appl)
        return;
    TvaqTarnLayoutmanager *layouts = appl->Layoutmanager();
    layouts->SaveGridDataAsync(m_grid);
    for (GridView *detail : TvaqTarnLayoutmanager::GridChildViews(m_grid))
        layouts->SaveGridDataAsync(detail);
}

void TvaqTarncxGridPopupMenue::DetailHeaderUmschalten()
{
    for (GridView *detail : TvaqTarnLayoutmanager::GridChildViews(m_grid)) {
        if (detail->kind() == GridViewKind::Banded)
            detail->setBandHeaderVisible(!detail->bandHeaderVisible());
        detail->setColumnHeaderVisible(!detail->columnHeaderVisible());
    }
}
