#pragma once

#include "ServerCommand.h"

#include <QByteArray>
#include <QString>

// The server's side of the envelopes: reading a request document and writing answers.
namespace ServerProtocol {

struct Request
{
    bool ok = false;
    QString errorCode; // C01 to C05 or "???"
    QString errorText;
    QString command;
    int logging = 0;
    QString mode; // text of Automatik/Mode
    CommandParams params;
};

Request parseRequest(const QByteArray &body);

// HTTP 200 bodies, UTF-8 without byte-order mark, starting with "<?xml ".
QByteArray okAnswer(const QString &command, const CommandAnswer &answer);
QByteArray errorAnswer(const QString &code, const QString &text);
// XML that is not well-formed (the fault mode for malformed answers).
QByteArray malformedAnswer(const QString &command);

} // namespace ServerProtocol
