#include "TarnViewRegistration.h"

#include "screens/framework/TvaqTarnBaseView.h"

void RegisterTarnViews()
{
}
