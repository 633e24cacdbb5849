#include "log/VaqLog.h"
#include "os/VaqPlatform.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    vaqPinLocalTimeZone();
    QApplication app(argc, argv);
    vaqInitLogging();
    siMain().logMessage(QStringLiteral("vaqTarn gestartet"));
    QTextStream(stdout) << "vaqTarn: the screens are not built yet.\n";
    return 0;
}
