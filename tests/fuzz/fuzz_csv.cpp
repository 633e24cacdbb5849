// libFuzzer entry for the CSV load: every input is a CSV text.

#include "CsvExercise.h"
#include "FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::check(csvfuzz::exercise(fuzzentry::text(data, size)));
}
