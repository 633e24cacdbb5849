#include "VaqPositionenScreen.h"

#include "VaqTestAppl.h"
#include "VaqTestScreens.h"


#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "appserver/TvaqJwtKey.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "os/TvaqFileFunctions.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/main/TFormMainInput.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewBelegDetail.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace vaqtest {

namespace {

using enum TTarnViewName;

bool waitFor(const std::function<bool()> &condition)
{
    // Runs the event loop while waiting, for 15 seconds at most, so that answers and timers can
    // arrive.
    return QTest::qWaitFor(condition, 15000);
}

} // namespace

PositionenEnv::PositionenEnv() = default;

PositionenEnv::~PositionenEnv()
{
    stop();
}

bool PositionenEnv::start()
{
    // Comes first, so that standard paths asked for later point to the test locations and not to
    // the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    if (!fixture.start())
        return false;
    AppServerTransport::setCaFile(fixture.server().certificatePath());
    if (!writeClientIni(vaqDefaultIniPath(), fixture.url(), fixture.key(), fixture.server().certificatePath()))
        return false;
    opener = std::make_shared<RecordingOpener>();
    TvaqFileFunctions::setShellOpener(opener);
    m_gui = std::make_unique<TGuiSystem>();
    appl = CreateTarnApplGui();
    // Overlapping work is counted, and onBusy hears only the change from or to zero. Two starts
    // and two ends take the counter through 1, 2, 1, 0, but give one call with true and one with
    // false.
    appl->AsyncCore()->SetOnAsyncWork(
        [this](TvaqTarnAsyncWorkType type) {
            const bool before = busy > 0;
            busy += type == TvaqTarnAsyncWorkType::awtStart ? 1 : -1;
            if (onBusy && before != (busy > 0))
                onBusy(busy > 0);
        });
    // Text and detail are kept separately: a message without a short text leaves no line in log,
    // but its detail is still recorded, as "|detail".
    appl->LogCore()->SetOnLog([this](TvaqProtocolType type, const QString &text, const QString &detail) {
        const QString kind = type == TvaqProtocolType::ptFehler    ? QStringLiteral("E:")
                             : type == TvaqProtocolType::ptWarnung ? QStringLiteral("W:")
                                                                   : QStringLiteral("I:");
        if (!text.isEmpty())
            log << kind + text;
        if (!detail.isEmpty())
            details << text + u'|' + detail;
    });
    appl->AsyncCore()->SetOnBusyText([this](const QString &text) {
        if (!text.isEmpty())
            busyTexts << text;
    });
    // The loading steps build on each other, and the first failure ends the start. The user is set
    // before the master data are loaded, the stock model comes last.
    if (!initConfig(*appl) || !initFieldDefinitions(*appl))
        return false;
    appl->UserInfo()->SetUserInfo({QStringLiteral("01"), 20, QStringLiteral("CHEF"), TUserLevel::ulStandard});
    if (!initStammdaten(*appl))
        return false;
    CreateTarnLagerModel(appl);
    return settled();
}

void PositionenEnv::stop()
{
    // Makes a second call harmless: the test class stops the environment in cleanupTestCase, and
    // the destructor does it again.
    if (!appl)
        return;
    // Taken down in reverse order of creation: the models before the application object, and that
    // before the GUI system.
    FreeTarnLagerModel();
    FreeTarnDatenModel();
    FreeTarnApplGui();
    appl = nullptr;
    m_gui.reset();
    QFile::remove(vaqDefaultIniPath());
    TvaqFileFunctions::setShellOpener(nullptr);
    TvaqAppServerFunctions::Finalize();
}

bool PositionenEnv::reset()
{
    // When the data cannot be reset, the records are left as they are.
    return fixture.server().resetData() && clearRecords();
}

bool PositionenEnv::clearRecords()
{
    fixture.server().clearRequests();
    fixture.server().clearFaults();
    log.clear();
    details.clear();
    busyTexts.clear();
    opener->opened.clear();
    // The counter itself is not cleared, so work left open by one test shows up as a failure when
    // the next one starts.
    return busy == 0;
}

void PositionenTestCase::initTestCase()
{
    QVERIFY2(m_env.start(), qPrintable(m_env.server().errorString()));
}

void PositionenTestCase::cleanupTestCase()
{
    m_env.stop();
}

void PositionenTestCase::init()
{
    QVERIFY(m_env.reset());
}

QStringList PositionenEnv::commands()
{
    return commandNames(fixture.server());
}

int PositionenEnv::count(const QString &command)
{
    return int(fixture.server().requests(command).size());
}

bool PositionenEnv::settled()
{
    return waitFor([&] { return busy == 0; }) && busy == 0;
}

QVariant PositionenEnv::value(const QString &sql, const QVariantList &values)
{
    const QList<QVariantList> rows = fixture.server().query(sql, values);
    // No row gives an invalid QVariant, which toInt() turns into 0.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void PositionenEnv::setSetting(const QString &section, const QString &key, const QVariant &value, const char *column)
{
    Table *config = appl->AppServerCore()->Settings()->memConfig();
    // Goes through the whole table, since several rows may share section and key. Without a match
    // nothing changes and nothing is reported, and the table's cursor is left at the end.
    for (config->first(); !config->eof(); config->next()) {
        if (config->field(QStringLiteral("cfg_section"))->asString() != section
            || config->field(QStringLiteral("cfg_key"))->asString() != key)
            continue;
        config->edit();
        config->field(QString::fromLatin1(column))->setValue(value);
        config->post();
    }
}

// ---------------------------------------------------------------- screen

PositionenScreen::PositionenScreen(PositionenEnv &env)
    : m_env(env)
{
    kommissionieren = std::make_unique<TvaqTarnModelBelege>(nullptr, env.appl);
    kommissionieren->SetBereichTyp(TvaqDaBereichTyp::dbtKommissionieren);
    wareneingang = std::make_unique<TvaqTarnModelBelege>(nullptr, env.appl);
    wareneingang->SetBereichTyp(TvaqDaBereichTyp::dbtWareneingang);
    registry.RegisterView(fnBelegePositionenKommissionieren,
                          TvaqTarnBaseView::ViewClassOf<TViewBelegDetailKommissionieren>());
    registry.RegisterView(fnBelegePositionenWareneingang, TvaqTarnBaseView::ViewClassOf<TViewBelegDetailWareneingang>());
    for (const TTarnViewName name :
         {fnHauptmenue, fnBelegeUebersichtKommissionieren, fnBelegeUebersichtWareneingang,
          fnBelegePositionenKommissionierenDetail, fnBelegePositionenWareneingangDetail, fnBelegeKopfDaten,
          fnBelegeVersandartikel, fnDvw4Gf, fnDvw4Artikel})
        registry.RegisterView(name, FakeTarnView::Class(TarnViewNameIdent(name)));
    manager.setViewRegistry(&registry);
    manager.setViewContainer(&container);
    // The list grows by one entry per finished show, also when the same view is shown again;
    // navigate() relies on that.
    manager.OnDoViewShowFinished = [this](TvaqTarnBaseView *view) { finished << view; };
    container.resize(1280, 760);
    input = std::make_unique<TFormMainInput>(&container, &container, nullptr);
    // The view's handler gets the key by reference and sets it to 0 when it has used it up, which
    // is then reported as handled.
    input->OnKeyPreview = [this](int &AKey, Qt::KeyboardModifiers AShift) {
        TvaqTarnBaseView *view = manager.Currentview();
        if (view && view->OnKeyDown)
            view->OnKeyDown(AKey, AShift);
        return AKey == 0;
    };
    m_env.onBusy = [this](bool ABusy) { input->SetBusy(ABusy); };
    container.show();
    container.activateWindow();
    (void)QTest::qWaitForWindowActive(&container);
}

PositionenScreen::~PositionenScreen()
{
    // The handler holds a pointer to this screen, while the environment lives on for the next
    // test.
    m_env.onBusy = nullptr;
}

bool PositionenScreen::navigate(const std::function<void()> &action)
{
    // Counted before the action, so that a show that finishes within the call is noticed as well.
    // The last finished view must also be the current one, which keeps the wait going while a
    // further view is still on its way.
    const qsizetype before = finished.size();
    action();
    return waitFor([&] { return finished.size() > before && finished.last() == manager.Currentview(); })
           && m_env.settled();
}

bool PositionenScreen::open(int dakId, bool aWareneingang)
{
    TvaqTarnModelBelege *model = aWareneingang ? wareneingang.get() : kommissionieren.get();
    if (!navigate([&] {
            manager.ShowView(aWareneingang ? fnBelegeUebersichtWareneingang : fnBelegeUebersichtKommissionieren, false,
                             nullptr);
        }))
        return false;
    bool loaded = false;
    model->LadeDaBereichAsync([&](bool) { loaded = true; });
    if (!waitFor([&] { return loaded; }) || !m_env.settled())
        return false;
    // The head's area, then the head.
    const QVariant dabId = m_env.value(QStringLiteral("SELECT dak_dabid FROM dakopf WHERE dak_id = ?"), {dakId});
    // Areas and heads are loaded in two steps, and the second wait is needed only when the head
    // lies in another area than the current one.
    if (model->memDaBereich->field(QStringLiteral("dab_id"))->asInteger() != dabId.toInt()) {
        loaded = false;
        // Set before the record changes, so that a load finishing early is not missed. It is taken
        // off again afterwards because it refers to a local variable.
        model->SetOnLadeDaKopfAsyncFinished([&](bool) { loaded = true; });
        if (!model->memDaBereich->locate(QStringLiteral("dab_id"), dabId) || !waitFor([&] { return loaded; })
            || !m_env.settled())
            return false;
        model->SetOnLadeDaKopfAsyncFinished({});
    }
    if (!model->memDaKopf->locate(QStringLiteral("dak_id"), dakId))
        return false;
    auto cargo = std::make_shared<TvaqTarnCargoParamsPositionen>();
    cargo->BelegeModel = model;
    if (onOpening)
        onOpening();
    return navigate([&] {
        fake()->DoFinish(aWareneingang ? fnBelegePositionenWareneingang : fnBelegePositionenKommissionieren, cargo);
    });
}

bool PositionenScreen::back()
{
    return navigate([&] { manager.ShowLastView(); });
}

TViewBelegDetail *PositionenScreen::view() const
{
    return qobject_cast<TViewBelegDetail *>(manager.Currentview());
}

FakeTarnView *PositionenScreen::fake() const
{
    return qobject_cast<FakeTarnView *>(manager.Currentview());
}

QString PositionenScreen::current() const
{
    const TvaqTarnBaseView *view = manager.Currentview();
    return view ? view->objectName() : QString();
}

} // namespace vaqtest
