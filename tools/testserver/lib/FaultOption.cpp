#include "FaultOption.h"

std::optional<ServerFault> parseFaultOption(const QString &text, QString *error)
{
    const QString kind = text.section(u':', 0, 0).trimmed().toLower();
    const QString command = text.section(u':', 1, 1).trimmed();
    const QString argument = text.section(u':', 2);
    ServerFault fault;
    fault.command = command;
    bool ok = true;
    if (kind == u"delay") {
        fault.kind = ServerFault::Kind::None;
        fault.delayMs = argument.toInt(&ok);
        ok = ok && fault.delayMs > 0;
    } else if (kind == u"error") {
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        if (!argument.isEmpty()) {
            fault.errorCode = argument.section(u'|', 0, 0);
            fault.errorText = argument.section(u'|', 1);
            ok = !fault.errorCode.isEmpty();
        }
    } else if (kind == u"http") {
        fault.kind = ServerFault::Kind::HttpError;
        if (!argument.isEmpty())
            fault.httpStatus = argument.toInt(&ok);
        ok = ok && fault.httpStatus >= 300 && fault.httpStatus <= 599;
    } else if (kind == u"malformed") {
        fault.kind = ServerFault::Kind::MalformedBody;
    } else if (kind == u"truncated") {
        fault.kind = ServerFault::Kind::TruncatedBody;
    } else if (kind == u"drop") {
        fault.kind = ServerFault::Kind::DropConnection;
    } else if (kind == u"dropafter") {
        fault.kind = ServerFault::Kind::DropAfterCommand;
    } else if (kind == u"nototal") {
        fault.kind = ServerFault::Kind::OmitTotal;
        fault.mode = argument;
    } else {
        ok = false;
    }
    if (!ok) {
        *error = QStringLiteral("Unreadable fault \"%1\"").arg(text);
        return std::nullopt;
    }
    return fault;
}
