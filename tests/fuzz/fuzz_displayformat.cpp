// libFuzzer entry for the display-format interpreter: a format text and its arguments.

#include "DisplayFormatExercise.h"
#include "FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::check(displayformatfuzz::exercise(fuzzentry::bytes(data, size)));
}
