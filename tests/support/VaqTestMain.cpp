#include "VaqTestMain.h"

#include <QLocale>

#include <ctime>

namespace vaqtest {

void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void prepareApplication()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void useTimeZone(const char *zone)
{
    qputenv("TZ", zone);
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
}

} // namespace vaqtest
