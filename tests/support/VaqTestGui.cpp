#include "VaqTestGui.h"

#include "VaqTestAppl.h"
#include "VaqTestScreens.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "appserver/TvaqJwtKey.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QFile>
#include <QTest>

namespace vaqtest {

GuiApplFixture::GuiApplFixture() = default;

GuiApplFixture::~GuiApplFixture()
{
    stop();
}

bool GuiApplFixture::start()
{
    if (!m_server.start()) {
        m_error = server().errorString();
        return false;
    }
    AppServerTransport::setCaFile(server().certificatePath());
    if (!writeClientIni(vaqDefaultIniPath(), m_server.url(), m_server.key(), server().certificatePath())) {
        m_error = QStringLiteral("client ini not written");
        return false;
    }
    m_guiSystem = std::make_unique<TGuiSystem>();
    m_appl = CreateTarnApplGui();
    recordAppl(*m_appl, seq, busy);
    m_appl->UserInfo()->SetUserInfo({QStringLiteral("01"), 11, QStringLiteral("LAGER1"), TUserLevel::ulStandard});

    if (!initConfig(*m_appl)) {
        m_error = QStringLiteral("configuration not loaded");
        return false;
    }
    if (!initFieldDefinitions(*m_appl)) {
        m_error = QStringLiteral("field definitions not loaded");
        return false;
    }
    if (!initStammdaten(*m_appl)) {
        m_error = QStringLiteral("master data not loaded");
        return false;
    }
    return waitIdle();
}

bool GuiApplFixture::setSetting(const QString &ASection, const QString &AKey, const QString &AColumn,
                                const QVariant &AValue)
{
    server().query(QStringLiteral("DELETE FROM config WHERE SType = 'S' AND cfd_mandant = '' AND cfg_section = ? "
                                  "AND cfg_key = ?"),
                   {ASection, AKey});
    server().query(QStringLiteral("INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, %1) "
                                  "VALUES ('S', ?, ?, '', ?)")
                       .arg(AColumn),
                   {ASection, AKey, AValue});
    return initConfig(*m_appl);
}

void GuiApplFixture::stop()
{
    if (!m_guiSystem)
        return;
    FreeTarnDatenModel();
    FreeTarnApplGui();
    m_appl = nullptr;
    m_guiSystem.reset();
    QFile::remove(vaqDefaultIniPath());
    TvaqAppServerFunctions::Finalize();
}

void GuiApplFixture::reset()
{
    server().clearRequests();
    server().clearFaults();
    seq.clear();
}

QStringList GuiApplFixture::commands() const
{
    return commandNames(server());
}

QString GuiApplFixture::lastParam(const QString &ACommand, const QString &AName) const
{
    const auto request = server().lastRequest(ACommand);
    return request ? request->params.text(AName) : QString();
}

bool GuiApplFixture::waitIdle(int AMinRequests, int ATimeoutMs)
{
    return QTest::qWaitFor(
        [&] { return busy == 0 && server().requests().size() >= AMinRequests; },
        ATimeoutMs);
}

QPoint gridCellCentre(GridView *AView, GridColumn *AColumn, int ARow)
{
    const auto &sections = AView->sections();
    for (int section = 0; section < int(sections.size()); ++section)
        for (GridColumn *column : sections[size_t(section)])
            if (column == AColumn) {
                const QModelIndex cell = AView->gridModel()->indexOfSourceRow(ARow, section);
                AView->scrollTo(cell);
                return AView->shownRect(cell).center();
            }
    return {};
}

int tableRowOf(Table *ATable, const QString &AField, const QVariant &AValue)
{
    const int field = ATable->field(AField)->index();
    for (int row = 0; row < ATable->recordCount(); ++row)
        if (ATable->valueAt(row, field) == AValue)
            return row;
    return -1;
}

bool allGroupsExpanded(GridView *AView)
{
    QAbstractItemModel *model = AView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (!AView->isExpanded(model->index(row, 0)))
            return false;
    return model->rowCount() > 0;
}

} // namespace vaqtest
