// Document files of a business case or an article: the lists, the download of one file as
// Base64 and the upload. Client names are only compared with stored names and bound as
// values; nothing of a request reaches the file system.
#include "ServerCommand.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

using Column = AnswerTable::Column;
using CommandAnswers::badParameter;
using CommandAnswers::missingParameter;

// The columns of a list answer. dv_kz is the one-letter kind: "A" article, "G" business case.
const QList<Column> &listColumns()
{
    static const QList<Column> columns{
        {QStringLiteral("dv_kz"), QStringLiteral("String"), 1},
        {QStringLiteral("dv_key"), QStringLiteral("String"), 20},
        {QStringLiteral("dv_gfnr"), QStringLiteral("String"), 11},
        {QStringLiteral("dv_bez"), QStringLiteral("String"), 70},
        {QStringLiteral("dv_link"), QStringLiteral("Memo"), 0},
        {QStringLiteral("vaqGuid"), QStringLiteral("String"), 38},
        {QStringLiteral("FileTimeStamp"), QStringLiteral("DateTime"), 0},
        {QStringLiteral("neu_datetime"), QStringLiteral("DateTime"), 0},
    };
    return columns;
}

QString listSelect(const QString &fileTimeStamp)
{
    return QStringLiteral("SELECT CASE WHEN dv_kz = 'ART' THEN 'A' ELSE 'G' END, dv_key, dv_gfnr, dv_bez, dv_link, "
                          "vaqGuid, %1, neu_datetime FROM dokument ")
        .arg(fileTimeStamp);
}

// "DvwGetDokList4GF" GfKreis, GfNr, IncludeFileDateTime -> the files of the business case;
// without IncludeFileDateTime their FileTimeStamp is NULL.
CommandAnswer dokList4Gf(CommandContext &ctx)
{
    for (const char *name : {"GfKreis", "GfNr"})
        if (!ctx.params.has(QString::fromLatin1(name)))
            return missingParameter(QString::fromLatin1(name));
    const bool withTime = ctx.params.boolean(QStringLiteral("IncludeFileDateTime"), false);
    QSqlQuery query(ctx.db);
    query.prepare(listSelect(withTime ? QStringLiteral("FileTimeStamp") : QStringLiteral("NULL")) +
                  QStringLiteral("WHERE dv_kz <> 'ART' AND dv_key = ? AND dv_gfnr = ? ORDER BY neu_datetime, dv_id"));
    query.addBindValue(ctx.params.text(QStringLiteral("GfKreis")));
    query.addBindValue(ctx.params.text(QStringLiteral("GfNr")));
    return CommandAnswers::table(query, listColumns());
}

// "DvwGetDokList4Artikel" ArtNr -> the files of the article.
CommandAnswer dokList4Artikel(CommandContext &ctx)
{
    if (!ctx.params.has(QStringLiteral("ArtNr")))
        return missingParameter(QStringLiteral("ArtNr"));
    QSqlQuery query(ctx.db);
    query.prepare(listSelect(QStringLiteral("FileTimeStamp")) +
                  QStringLiteral("WHERE dv_kz = 'ART' AND dv_artnr = ? ORDER BY neu_datetime, dv_id"));
    query.addBindValue(ctx.params.text(QStringLiteral("ArtNr")));
    return CommandAnswers::table(query, listColumns());
}

// "DvwGetDokument" Guid, DokTyp "BASE64STREAM" -> value Blob, the file's bytes in Base64.
CommandAnswer getDokument(CommandContext &ctx)
{
    const QString typ = ctx.params.text(QStringLiteral("DokTyp"));
    if (typ != u"BASE64STREAM")
        return badParameter(QStringLiteral("DokTyp %1 wird nicht unterstützt").arg(typ));
    const QString guid = ctx.params.text(QStringLiteral("Guid"));
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral("SELECT dv_blob FROM dokument WHERE vaqGuid = ?"));
    query.addBindValue(guid);
    if (!query.exec())
        return CommandAnswers::databaseError(query);
    if (!query.next())
        return badParameter(QStringLiteral("Dokument %1 nicht gefunden").arg(guid));
    CommandAnswer answer;
    answer.value(QStringLiteral("Blob"), QString::fromLatin1(query.value(0).toByteArray().toBase64()));
    return answer;
}

// "DvwAddDokument" DvwFunktionKz, GfKreis, GfNr, ArtNr, FileName, Blob (Base64) -> stores the
// file under a new GUID for the business case, or for the article when GfNr is empty. Its
// download link names a folder of its own, so equal file names never meet.
CommandAnswer addDokument(CommandContext &ctx)
{
    const CommandParams &p = ctx.params;
    const QString fileName = p.text(QStringLiteral("FileName"));
    const QByteArray blob = p.base64(QStringLiteral("Blob"));
    const QString gfKreis = p.text(QStringLiteral("GfKreis"));
    const QString gfNr = p.text(QStringLiteral("GfNr"));
    const QString artNr = p.text(QStringLiteral("ArtNr"));
    const QString funktionKz = p.text(QStringLiteral("DvwFunktionKz"));
    if (fileName.trimmed().isEmpty())
        return missingParameter(QStringLiteral("FileName"));
    if (blob.isEmpty())
        return missingParameter(QStringLiteral("Blob"));
    const bool artikel = gfNr.isEmpty();
    if (artikel && artNr.isEmpty())
        return missingParameter(QStringLiteral("GfNr"));

    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString file = guid.mid(1, 36) + u'/' + fileName;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QSqlQuery store(ctx.db);
    store.prepare(QStringLiteral("INSERT INTO dokument (vaqGuid, dv_kz, dv_key, dv_gfnr, dv_artnr, dv_bez, dv_file, "
                                 "dv_link, neu_datetime, FileTimeStamp, dv_blob, dv_funktionkz) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    store.addBindValue(guid);
    store.addBindValue(artikel ? QStringLiteral("ART") : (funktionKz.isEmpty() ? QStringLiteral("GF") : funktionKz));
    store.addBindValue(artikel ? QStringLiteral("") : gfKreis);
    store.addBindValue(artikel ? QVariant() : QVariant(gfNr));
    store.addBindValue(artikel ? QVariant(artNr) : QVariant());
    store.addBindValue(fileName);
    store.addBindValue(file);
    store.addBindValue(QStringLiteral("{APPSERVERBASEURL}/files/") + file);
    store.addBindValue(now);
    store.addBindValue(now);
    store.addBindValue(blob);
    store.addBindValue(funktionKz);
    if (!store.exec())
        return CommandAnswers::databaseError(store);
    return CommandAnswer();
}

} // namespace

void registerDvwCommands(CommandRegistry &registry)
{
    registry.add({QStringLiteral("DvwGetDokList4GF"), CommandAccess::User, dokList4Gf});
    registry.add({QStringLiteral("DvwGetDokList4Artikel"), CommandAccess::User, dokList4Artikel});
    registry.add({QStringLiteral("DvwGetDokument"), CommandAccess::User, getDokument});
    registry.add({QStringLiteral("DvwAddDokument"), CommandAccess::User, addDokument});
}
