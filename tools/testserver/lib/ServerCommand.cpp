#include "ServerCommand.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool CommandParams::has(const QString &name) const
{
    for (const auto &p : list)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CommandParams::text(const QString &name, const QString &fallback) const
{
    for (const auto &p : list)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second.isNull() ? QStringLiteral("") : p.second; // present: never NULL when bound
    return fallback;
}

int CommandParams::integer(const QString &name, int fallback) const
{
    bool ok = false;
    const int value = text(name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool CommandParams::boolean(const QString &name, bool fallback) const
{
    const QString value = text(name).trimmed();
    if (value.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number != 0 : fallback;
}

QByteArray CommandParams::base64(const QString &name) const
{
    QByteArray data = text(name).toLatin1();
    data.removeIf([](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; });
    return QByteArray::fromBase64(data);
}

AnswerTable AnswerTable::fromQuery(QSqlQuery &query, const QList<Column> &columns)
{
    AnswerTable table;
    table.columns = columns;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant raw = query.value(i);
            if (raw.isNull()) {
                row << QVariant();
                continue;
            }
            const QString &type = columns[i].type;
            if (type == u"Integer" || type == u"Smallint" || type == u"Largeint")
                row << raw.toLongLong();
            else if (type == u"Float" || type == u"Currency" || type == u"BCD" || type == u"FMTBcd")
                row << raw.toDouble();
            else if (type == u"Boolean")
                row << (raw.toLongLong() != 0);
            else if (type == u"Date")
                row << QDate::fromString(raw.toString().left(10), Qt::ISODate);
            else if (type == u"DateTime" || type == u"TimeStamp")
                row << QDateTime::fromString(raw.toString(), Qt::ISODate);
            else if (type == u"Blob")
                row << raw.toByteArray();
            else
                row << raw.toString();
        }
        table.rows << row;
    }
    return table;
}

CommandAnswer CommandAnswer::error(const QString &code, const QString &text)
{
    CommandAnswer answer;
    answer.ok = false;
    answer.errorCode = code;
    answer.errorText = text;
    return answer;
}

CommandAnswer &CommandAnswer::value(const QString &name, const QString &text)
{
    values.append({name, text});
    return *this;
}

CommandAnswer CommandAnswers::databaseError(const QSqlQuery &query)
{
    return CommandAnswer::error(ServerError::Database, query.lastError().text());
}

CommandAnswer CommandAnswers::missingParameter(const QString &name)
{
    return CommandAnswer::error(ServerError::BadParameter, QStringLiteral("Parameter %1 fehlt").arg(name));
}

CommandAnswer CommandAnswers::badParameter(const QString &text)
{
    return CommandAnswer::error(ServerError::BadParameter, text);
}

QSqlQuery CommandAnswers::prepared(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query;
}

CommandAnswer CommandAnswers::table(QSqlQuery &query, const QList<AnswerTable::Column> &columns)
{
    if (!query.exec())
        return databaseError(query);
    CommandAnswer answer;
    answer.table = AnswerTable::fromQuery(query, columns);
    return answer;
}

CommandAnswer CommandAnswers::table(QSqlDatabase db, const QString &sql, const QVariantList &values,
                                    const QList<AnswerTable::Column> &columns)
{
    QSqlQuery query = prepared(db, sql, values);
    return table(query, columns);
}

bool appendArticleCondition(const CommandParams &params, QString &sql, QVariantList &values)
{
    const int lzrIdnr = params.integer(QStringLiteral("LzrIdnr"), 0);
    const QString ean = params.text(QStringLiteral("Ean"));
    const QString artNr = params.text(QStringLiteral("ArtNr"));
    if (lzrIdnr > 0) {
        sql += QStringLiteral(" AND a.art_nr = (SELECT lew_artnr FROM lagerzugang WHERE lzr_id = ?)");
        values << lzrIdnr;
    } else if (!ean.isEmpty()) {
        sql += QStringLiteral(" AND a.art_ean = ?");
        values << ean;
    } else if (!artNr.isEmpty()) {
        sql += QStringLiteral(" AND (a.art_nr = ? OR a.art_ean = ?)");
        values << artNr << artNr;
    } else {
        return false;
    }
    return true;
}

void CommandRegistry::add(CommandSpec spec)
{
    const QString name = spec.name;
    m_commands.insert(name, std::move(spec));
}

const CommandSpec *CommandRegistry::find(const QString &name) const
{
    const auto it = m_commands.constFind(name);
    return it == m_commands.constEnd() ? nullptr : &it.value();
}

QStringList CommandRegistry::names() const
{
    QStringList out = m_commands.keys();
    out.sort();
    return out;
}

void registerServerCommands(CommandRegistry &registry)
{
    registerCoreCommands(registry);
    registerMasterDataCommands(registry);
    registerPrintCommands(registry);
    registerDocumentCommands(registry);
    registerStockCommands(registry);
    registerDvwCommands(registry);
}
