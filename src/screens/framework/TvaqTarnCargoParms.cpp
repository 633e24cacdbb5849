#include "TvaqTarnCargoParms.h"

TvaqTarnCargoParms::~TvaqTarnCargoParms() = default;
