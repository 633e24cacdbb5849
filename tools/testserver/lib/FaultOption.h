#pragma once

#include "TestAppServer.h"

#include <optional>

// A fault from its command-line form KIND[:COMMAND[:ARGUMENT]], where KIND is one of
//   delay      ARGUMENT = milliseconds (required)
//   error      ARGUMENT = "CODE|TEXT" (default X99|Testfehler)
//   http       ARGUMENT = status (default 500)
//   malformed, truncated, drop, dropafter (the command is carried out, then no answer)
//   nototal    ARGUMENT = the parameter "Mode" it is limited to (optional); the answer lacks
//              the value "MengeGesamt"
// and an empty COMMAND means every request. Examples: "delay:GetConfig:2000", "http::503",
// "error:LoginAppServer:L99|Gesperrt", "drop". Empty with the reason in error when unreadable.
std::optional<ServerFault> parseFaultOption(const QString &text, QString *error);
