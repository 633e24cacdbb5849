#pragma once

#include <QByteArray>
#include <QString>

// Name of the environment variable that overrides the key of the ini file.
inline constexpr const char *VaqJwtKeyEnvironment = "VAQTARN_JWT_KEY";

// The ini file beside the executable: its path with the extension replaced by ".ini".
QString vaqDefaultIniPath();

// One value of an ini file; section and key names ignore case. Empty when absent.
QString vaqReadIniValue(const QString &iniPath, const QString &section, const QString &key);

// The token signing key: the environment variable when set and not empty, otherwise
// section "Allgemein", key "JwtKey" of the ini file (names ignore case). Throws
// EvaqConfigFehler naming both places when neither holds a key. The key is never logged.
QByteArray vaqJwtKeyFromConfig(const QString &iniPath = vaqDefaultIniPath());
