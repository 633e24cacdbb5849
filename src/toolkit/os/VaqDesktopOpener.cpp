/*
 * Passes a local path to the desktop as a file URL and installs itself as opener.
 */
#include "VaqDesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool VaqDesktopOpener::openDocument(const QString &fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void VaqDesktopOpener::install()
{
    TvaqFileFunctions::setShellOpener(std::make_shared<VaqDesktopOpener>());
}
