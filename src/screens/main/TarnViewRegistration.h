#pragma once

// Enters every view class of the program into the view-class registry under its view name.
// Called once at start-up, after the registry was made and before the first view is shown.
void RegisterTarnViews();
