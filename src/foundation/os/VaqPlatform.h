#pragma once

#include <QString>

// The few calls that differ between Windows and POSIX systems live here.

// A path on a mapped network drive turned into its network name
// ("Z:\apps\" -> "\\server\share\apps\"); other paths come back unchanged.
QString vaqExpandMappedDrive(const QString &path);

// True when the folder belongs to the current user and nobody else may
// enter it. Where the system has no such owner check, true for any folder.
bool vaqFolderIsPrivate(const QString &folder);

// Local-time conversions ask the C library for every value; where TZ is not set, that means
// a look at the system's zone file each time. This names the system's zone in TZ once, so
// the file is read once per process (a change of the system's zone is then seen after a
// restart). True when TZ was set. Call it first thing in main, before any thread starts.
bool vaqPinLocalTimeZone();
