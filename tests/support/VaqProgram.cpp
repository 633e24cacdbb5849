#include "VaqProgram.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerTypes.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/main/TarnViewRegistration.h"

#include <QTest>

namespace vaqtest {

ProgramEnv::ProgramEnv() = default;

ProgramEnv::~ProgramEnv()
{
    stop();
}

bool ProgramEnv::start()
{
    if (!fixture.start())
        return false;
    AppServerTransport::setCaFile(server().certificatePath());
    m_gui = std::make_unique<TGuiSystem>();
    m_client = std::make_unique<ClientSetup>(fixture.iniPath());
    m_savedRegistry = TvaqTarnViewRegistry::Global();
    TvaqTarnViewRegistry::Global() = TvaqTarnViewRegistry();
    RegisterTarnViews();
    m_registered = true;
    return m_client->ok();
}

void ProgramEnv::stop()
{
    if (std::exchange(m_registered, false))
        TvaqTarnViewRegistry::Global() = m_savedRegistry;
    m_client.reset();
    m_gui.reset();
}

bool ProgramEnv::reset()
{
    AutomatikModus = asamNone;
    server().clearFaults();
    server().clearRequests();
    return m_client && m_client->useIni(fixture.iniPath());
}

Program::Program()
{
    form.resize(1280, 800);
    form.show();
    form.activateWindow();
    m_active = QTest::qWaitForWindowActive(&form);
}

bool Program::reached(TTarnViewName AView, int ATimeoutMs)
{
    return m_active && QTest::qWaitFor(
                           [&] {
                               return view() && view()->ViewName() == AView && view()->InitDone()
                                      && form.AsyncWorkCount() <= 0;
                           },
                           ATimeoutMs);
}

void Program::type(const QString &AText)
{
    for (const QChar c : AText)
        QTest::keyClick(form.windowHandle(), c.toLatin1());
}

void Program::press(Qt::Key AKey, Qt::KeyboardModifiers AShift)
{
    QTest::keyClick(form.windowHandle(), AKey, AShift);
}

void Program::click(QWidget *AWidget, QPoint APoint)
{
    if (APoint.isNull())
        APoint = AWidget->rect().center();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, AWidget->mapTo(&form, APoint));
}

} // namespace vaqtest
