#pragma once

#include <QString>

// The few calls that differ between Windows and POSIX systems live here.

// A path on a mapped network drive turned into its network name
// ("Z:\apps\" -> "\\server\share\apps\"); other paths come back unchanged.
QString vaqExpandMappedDrive(const QString &path);

// True when the folder belongs to the current user and nobody else may
// enter it. Where the system has no such owner check, true for any folder.
bool vaqFolderIsPrivate(const QString &folder);
