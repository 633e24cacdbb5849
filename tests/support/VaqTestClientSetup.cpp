#include "VaqTestClientSetup.h"

#include "appserver/TvaqJwtKey.h"

#include <QFile>
#include <QSettings>

namespace vaqtest {

ClientSetup::ClientSetup(const QString &AIniPath) : m_iniPath(vaqDefaultIniPath())
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_registry.path());
    m_ok = m_registry.isValid() && useIni(AIniPath);
}

bool ClientSetup::useIni(const QString &AIniPath)
{
    QFile::remove(m_iniPath);
    return QFile::copy(AIniPath, m_iniPath);
}

ClientSetup::~ClientSetup()
{
    QFile::remove(m_iniPath);
}

} // namespace vaqtest
