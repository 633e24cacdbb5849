#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One protocol of a connections text: its name and its options.
struct LogConnectionSpec
{
    QString protocol;
    QMap<QString, QString> options;
};

namespace LogConnections {

// Parses a connections text such as
//   pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol(maxsize=4096)
// Option values may be double-quoted ("" inside quotes is one quote).
// An empty text gives no protocols. Returns false and sets errorText for a
// malformed text.
bool parse(const QString &text, QList<LogConnectionSpec> *result, QString *errorText);

// A size: digits with an optional unit KB, MB or GB (any case); no unit counts as KB.
bool parseSize(const QString &text, qint64 *bytes);
// A time span: digits with an optional unit ms, s, m, h or d; no unit counts as seconds.
bool parseTimespan(const QString &text, qint64 *milliseconds);
// true/false, yes/no, 1/0 (any case).
bool parseBool(const QString &text, bool *value);

QString timespanText(qint64 milliseconds);

} // namespace LogConnections
