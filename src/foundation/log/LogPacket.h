#pragma once

#include <QDateTime>
#include <QString>

// One entry sent from a session to the client's protocols.
struct LogPacket
{
    enum class Kind { Message, Warning, Error, EnterMethod, LeaveMethod, Value, DataSet, Exception };

    Kind kind = Kind::Message;
    QDateTime timestamp;
    QString session;
    QString title;
    QString text;
    quint64 threadId = 0;

    // Approximate memory the packet takes; the memory protocol bounds the sum of these.
    qint64 size() const { return qint64(sizeof(LogPacket)) + 2 * (session.size() + title.size() + text.size()); }
};
