#pragma once

#include "os/TvaqFileFunctions.h"

// Opens documents through the desktop's file associations.
class VaqDesktopOpener : public IvaqShellOpener
{
public:
    bool openDocument(const QString &fileName) override;

    // Makes it the opener of TvaqFileFunctions::FileShellOpen.
    static void install();
};
