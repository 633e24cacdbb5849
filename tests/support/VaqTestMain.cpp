#include "VaqTestMain.h"

#include <QLocale>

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

} // namespace vaqtest
