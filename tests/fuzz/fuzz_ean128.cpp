// libFuzzer entry for the barcode decoder: every input is taken as a scan.

#include "Ean128Exercise.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString scan = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString broken = ean128fuzz::exercise(scan);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(broken));
        std::abort();
    }
    return 0;
}
