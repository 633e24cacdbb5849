// libFuzzer entry for the stored grid layout: every input is a layout stream.

#include "FuzzEntry.h"
#include "LayoutExercise.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::check(layoutfuzz::exercise(fuzzentry::bytes(data, size)));
}
