// libFuzzer entry for the answer check and the answer-table read: every input is an answer.

#include "AnswerExercise.h"
#include "FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::check(answerfuzz::exercise(fuzzentry::text(data, size)));
}
