// Printing of a business case: the server renders the document and keeps it for download.
#include "SampleFiles.h"
#include "ServerCommand.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// "GefallDruck" GfKreis, GfNr, Druckart -> value FileLink "{APPSERVERBASEURL}/files/<name>".
// Only a document head of the caller's client is printed; the file is kept in the table
// druckdatei, which the download route serves besides the document files.
CommandAnswer gefallDruck(CommandContext &ctx)
{
    const QString kreis = ctx.params.text(QStringLiteral("GfKreis"));
    const QString nummer = ctx.params.text(QStringLiteral("GfNr"));
    const QString druckart = ctx.params.text(QStringLiteral("Druckart"));
    QSqlQuery head(ctx.db);
    head.prepare(QStringLiteral("SELECT dak_id FROM dakopf JOIN dabereich ON dab_id = dak_dabid "
                                "WHERE dak_gfkreis = ? AND dak_gfnr = ? AND dab_mandant = ?"));
    head.addBindValue(kreis);
    head.addBindValue(nummer);
    head.addBindValue(ctx.caller.mandant);
    if (!head.exec())
        return CommandAnswer::error(ServerError::Database, head.lastError().text());
    if (!head.next())
        return CommandAnswer::error(ServerError::BadParameter,
                                    QStringLiteral("Beleg %1%2 nicht gefunden").arg(kreis, nummer));

    QSqlQuery count(ctx.db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) + 1 FROM druckdatei")) || !count.next())
        return CommandAnswer::error(ServerError::Database, count.lastError().text());
    const QString name =
        QStringLiteral("Druck-%1-%2.pdf").arg(head.value(0).toString(), count.value(0).toString());
    QSqlQuery store(ctx.db);
    store.prepare(QStringLiteral("INSERT INTO druckdatei (dd_file, dd_blob) VALUES (?, ?)"));
    store.addBindValue(name);
    store.addBindValue(SampleFiles::pdf(QStringLiteral("%1 %2 %3").arg(kreis, nummer, druckart)));
    if (!store.exec())
        return CommandAnswer::error(ServerError::Database, store.lastError().text());
    CommandAnswer answer;
    answer.value(QStringLiteral("FileLink"), QStringLiteral("{APPSERVERBASEURL}/files/") + name);
    return answer;
}

} // namespace

void registerPrintCommands(CommandRegistry &registry)
{
    registry.add({QStringLiteral("GefallDruck"), CommandAccess::User, gefallDruck});
}
