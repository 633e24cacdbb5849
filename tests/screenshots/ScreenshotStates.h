#pragma once

#include "ScreenshotContext.h"

#include <QList>
#include <QString>

#include <functional>

// One picture: the program is started afresh (a new main form against the test server, 1280 x
// 800), Steps drives it into the state, then the form is saved as "<nn>-<Name>.png" at its
// real size. Steps returns false (with the reason in AContext.Error) when the state was not
// reached; a window that grew past 1280 x 800 fails the state too.
struct ScreenshotState
{
    QString Name;        // file name part and command-line selector, e.g. "login"
    QString Description; // one line for the list (--list)
    std::function<bool(ScreenshotContext &AContext)> Steps;
};

// The states of each group of screens, one function per file (states_<group>.cpp).
QList<ScreenshotState> StartStates(); // initialization, login, main menu, busy
QList<ScreenshotState> BelegeStates(); // document overviews, document head view
QList<ScreenshotState> PositionenStates(); // positions view: scan and quantity state (with all functions), insert mode, filter, fixed bands, lasting texts
QList<ScreenshotState> DvwStates();    // document files, preview, camera
QList<ScreenshotState> StockStates();  // stock overview
QList<ScreenshotState> UmbuchenStates(); // restocking, transfer
QList<ScreenshotState> DetailStates(); // shipping articles, picking and goods-receipt detail

// After the login, the document's positions view as an overview opens it (picking, or goods
// receipt with AWareneingang).
bool OpenBeleg(ScreenshotContext &AContext, int ADakId, bool AWareneingang = false);

// Every state, in the order the pictures are numbered. A new group adds its function here.
inline QList<ScreenshotState> AllScreenshotStates()
{
    return StartStates() + BelegeStates() + PositionenStates() + DvwStates() + StockStates() + UmbuchenStates() + DetailStates();
}
