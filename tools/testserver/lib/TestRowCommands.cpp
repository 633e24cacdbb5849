/*
 * Handles the insert, update and delete commands on one small SQLite table. Each handler first
 * makes sure the table exists, then parses the request's parameters, then runs one prepared
 * statement. The helpers return false and fill a CommandAnswer on failure, and the handler passes
 * that answer on unchanged. No state is kept between calls; everything lives in the database of
 * the context.
 */
#include "TestRowCommands.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

CommandAnswer databaseError(const QSqlQuery &query)
{
    return CommandAnswer::error(ServerError::Database, query.lastError().text());
}

CommandAnswer badParameter(const QString &text)
{
    return CommandAnswer::error(ServerError::BadParameter, text);
}

// Runs at the start of every handler rather than once, because the database can be replaced while
// the server runs and the new one may lack the table.
bool ensureTable(QSqlDatabase db, CommandAnswer &error)
{
    QSqlQuery query(db);
    if (query.exec(TestRowCommands::createTableSql()))
        return true;
    error = databaseError(query);
    return false;
}

// The column values of a request, bound in the order tr_name, tr_menge, tr_datum, tr_aktiv.
bool columnValues(const CommandParams &params, QVariantList &values, CommandAnswer &error)
{
    auto textOrNull = [&](const char *name) {
        const QString text = params.text(QString::fromLatin1(name));
        return text.isEmpty() ? QVariant() : QVariant(text);
    };
    values << textOrNull("tr_name");
    // Trimmed before the test, so blanks alone count as empty and become NULL. The two text
    // columns are not trimmed and keep their blanks.
    const QString menge = params.text(QStringLiteral("tr_menge")).trimmed();
    if (menge.isEmpty()) {
        values << QVariant();
    } else {
        bool ok = false;
        const double number = menge.toDouble(&ok);
        if (!ok) {
            error = badParameter(QStringLiteral("Ungültiger Wert für tr_menge: %1").arg(menge));
            return false;
        }
        values << number;
    }
    values << textOrNull("tr_datum");
    const QString aktiv = params.text(QStringLiteral("tr_aktiv")).trimmed();
    // Emptiness is tested first because a boolean alone could not tell a missing value from false;
    // the column thus holds NULL, 0 or 1.
    values << (aktiv.isEmpty() ? QVariant() : QVariant(params.boolean(QStringLiteral("tr_aktiv")) ? 1 : 0));
    return true;
}

// Accepts blanks around the number: " 12 " gives 12, while "", "12a" and values beyond int fail.
bool rowId(const CommandParams &params, int &id, CommandAnswer &error)
{
    bool ok = false;
    id = params.text(QStringLiteral("tr_id")).trimmed().toInt(&ok);
    if (!ok)
        error = badParameter(QStringLiteral("Parameter tr_id fehlt oder ist keine Zahl"));
    return ok;
}

CommandAnswer insertRow(CommandContext &ctx)
{
    CommandAnswer error;
    QVariantList values;
    if (!ensureTable(ctx.db, error) || !columnValues(ctx.params, values, error))
        return error;
    // Stays null when no tr_id is given; SQLite then assigns the key itself. A given id that
    // already exists breaks the primary key and comes back as a database error.
    QVariant id;
    if (!ctx.params.text(QStringLiteral("tr_id")).trimmed().isEmpty()) {
        int given = 0;
        if (!rowId(ctx.params, given, error))
            return error;
        id = given;
    }
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral(
        "INSERT INTO testrow (tr_id, tr_name, tr_menge, tr_datum, tr_aktiv) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(id);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        return databaseError(query);
    return CommandAnswer().value(QStringLiteral("tr_id"), query.lastInsertId().toString());
}

CommandAnswer updateRow(CommandContext &ctx)
{
    CommandAnswer error;
    QVariantList values;
    int id = 0;
    // The checks run left to right and stop at the first failure, so error holds that one's
    // answer.
    if (!ensureTable(ctx.db, error) || !rowId(ctx.params, id, error) || !columnValues(ctx.params, values, error))
        return error;
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral(
        "UPDATE testrow SET tr_name = ?, tr_menge = ?, tr_datum = ?, tr_aktiv = ? WHERE tr_id = ?"));
    // Placeholders are positional: the four column values first, the id last for the WHERE. All
    // four columns are written, so a parameter left out sets its column to NULL.
    for (const QVariant &v : values)
        query.addBindValue(v);
    query.addBindValue(id);
    if (!query.exec())
        return databaseError(query);
    // An UPDATE that matches no row still succeeds in SQL, so the count is what reveals a missing
    // id. SQLite counts matched rows, even if their values stay the same.
    if (query.numRowsAffected() == 0)
        return badParameter(QStringLiteral("Zeile %1 nicht gefunden").arg(id));
    return CommandAnswer().value(QStringLiteral("tr_id"), QString::number(id));
}

CommandAnswer deleteRow(CommandContext &ctx)
{
    CommandAnswer error;
    int id = 0;
    if (!ensureTable(ctx.db, error) || !rowId(ctx.params, id, error))
        return error;
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral("DELETE FROM testrow WHERE tr_id = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return databaseError(query);
    // Deleting the same id twice therefore gives an error the second time.
    if (query.numRowsAffected() == 0)
        return badParameter(QStringLiteral("Zeile %1 nicht gefunden").arg(id));
    return CommandAnswer();
}

} // namespace

namespace TestRowCommands {

QString createTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS testrow (tr_id INTEGER PRIMARY KEY, tr_name TEXT, "
                          "tr_menge REAL, tr_datum TEXT, tr_aktiv INTEGER)");
}

QList<CommandSpec> commands()
{
    return {
        {QStringLiteral("TestRowInsert"), CommandAccess::User, insertRow},
        {QStringLiteral("TestRowUpdate"), CommandAccess::User, updateRow},
        {QStringLiteral("TestRowDelete"), CommandAccess::User, deleteRow},
    };
}

} // namespace TestRowCommands
