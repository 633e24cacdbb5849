#pragma once

// Registers every view class of the program under its view name in the global view-class
// registry (TvaqTarnBaseView::RegisterTarnView). Called once at start-up, after the registry
// was made; nothing else registers views.
void RegisterTarnViews();
