// libFuzzer entry for the barcode decoder: every input is taken as a scan.

#include "Ean128Exercise.h"
#include "FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::check(ean128fuzz::exercise(fuzzentry::text(data, size)));
}
