#pragma once

#include "os/TvaqFileFunctions.h"

#include <QStringList>

namespace vaqtest {

// A shell opener that only records the files it is handed and accepts them.
class RecordingOpener : public IvaqShellOpener
{
public:
    QStringList opened;
    bool openDocument(const QString &fileName) override
    {
        opened << fileName;
        return true;
    }
};

} // namespace vaqtest
