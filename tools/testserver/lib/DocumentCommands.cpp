// Documents: data-exchange areas, document heads, positions and sub-positions, the head
// changes (third info text, closing) and the position saves. Every command sees only the
// areas and heads of the token's client; the head restriction goes through the restriction
// parser and reaches the database only as schema expressions and bound values, and a saved
// row's values only as bound values of known columns.
#include "CommandTransaction.h"
#include "RestrictionParser.h"
#include "ServerCommand.h"

#include <QDate>
#include <QSqlQuery>
#include <QUuid>

namespace {

using Column = AnswerTable::Column;
using Type = RestrictionSchema::Type;

using CommandAnswers::badParameter;
using CommandAnswers::databaseError;
using CommandAnswers::missingParameter;
using CommandAnswers::prepared;
using CommandAnswers::table;

// The head named by the parameter of the caller's client, open or closed; an error answer
// when there is none.
std::optional<CommandAnswer> checkHead(CommandContext &ctx, int &dakId, const QString &param = QStringLiteral("DakId"))
{
    if (!ctx.params.has(param))
        return missingParameter(param);
    dakId = ctx.params.integer(param, -1);
    QSqlQuery query = prepared(ctx.db,
                               QStringLiteral("SELECT 1 FROM dakopf JOIN dabereich ON dab_id = dak_dabid "
                                              "WHERE dak_id = ? AND dab_mandant = ?"),
                               {dakId, ctx.caller.mandant});
    if (!query.exec())
        return databaseError(query);
    if (!query.next())
        return badParameter(QStringLiteral("Beleg %1 nicht gefunden").arg(ctx.params.text(param)));
    return std::nullopt;
}

const QString Stamp = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime')");

// The completion code of a head from its positions: "J" when every position is done, "T"
// when some position is done, partly done or has a quantity entered, else empty.
std::optional<CommandAnswer> headStatus(QSqlDatabase db, int dakId, QString &status)
{
    QSqlQuery query = prepared(db,
                               QStringLiteral("SELECT COUNT(*), COALESCE(SUM(dap_fertig = 'J'), 0), "
                                              "COALESCE(SUM(dap_fertig IN ('J', 'T') OR dap_mengeks > 0), 0) "
                                              "FROM dapos WHERE dap_dakid = ?"),
                               {dakId});
    if (!query.exec() || !query.next())
        return databaseError(query);
    const int count = query.value(0).toInt();
    status.clear();
    if (count > 0 && query.value(1).toInt() == count)
        status = QStringLiteral("J");
    else if (query.value(2).toInt() > 0)
        status = QStringLiteral("T");
    return std::nullopt;
}

// ---------------------------------------------------------------- areas

// "DaBereicheGet" BereichTyp -> the client's areas of that type.
CommandAnswer daBereicheGet(CommandContext &ctx)
{
    if (!ctx.params.has(QStringLiteral("BereichTyp")))
        return missingParameter(QStringLiteral("BereichTyp"));
    return table(ctx.db,
                 QStringLiteral("SELECT dab_bez, dab_id, dab_typ FROM dabereich "
                                "WHERE dab_mandant = ? AND dab_typ = ? ORDER BY dab_id"),
                 {ctx.caller.mandant, ctx.params.integer(QStringLiteral("BereichTyp"), -1)},
                 {{"dab_bez", "String", 50}, {"dab_id", "Integer"}, {"dab_typ", "Integer"}});
}

// ---------------------------------------------------------------- heads

// Stock of an article: everything on hand, what is freely usable and not reserved, and
// whether that covers the open quantity q (2), part of it (1) or nothing (0).
const QString StockJoin = QStringLiteral(
    "LEFT JOIN (SELECT z.lew_artnr AS artnr, SUM(b.lbs_menge) AS gesamt, "
    "SUM(CASE WHEN b.lbs_art = 1 THEN b.lbs_menge - b.menge_res ELSE 0 END) AS abzk "
    "FROM lagerbestand b JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr GROUP BY z.lew_artnr) s ");

QString availability(const QString &abzk, const QString &open)
{
    return QStringLiteral("CASE WHEN COALESCE(%1, 0) >= %2 THEN 2 WHEN COALESCE(%1, 0) > 0 THEN 1 ELSE 0 END")
        .arg(abzk, open);
}

const RestrictionParser &headParser()
{
    static const RestrictionParser parser = [] {
        RestrictionSchema schema;
        const QList<QPair<const char *, Type>> columns{
            {"dak_id", Type::Integer},    {"dak_gfkreis", Type::Text}, {"dak_gfnr", Type::Text},
            {"dak_extgfnr", Type::Text},  {"dak_datum", Type::Date},   {"dak_nakurz", Type::Text},
            {"dak_bez1", Type::Text},     {"dak_bez2", Type::Text},    {"dak_gruppe", Type::Text},
            {"dak_fertig", Type::Text},   {"dak_vertreter", Type::Text},
        };
        for (const auto &[name, type] : columns)
            schema.addColumn(QString::fromLatin1(name), type, QStringLiteral("k.") + QString::fromLatin1(name));
        QStringList fullText;
        for (const char *name : {"dak_gfkreis", "dak_gfnr", "dak_extgfnr", "dak_nakurz", "dak_bez1", "dak_bez2",
                                 "dak_gruppe", "dak_info", "dak_info2", "dak_info3", "dak_ladress", "dak_rechan",
                                 "dak_vertreter"})
            fullText << QStringLiteral("k.") + QString::fromLatin1(name);
        schema.addFullTextTable(QStringLiteral("dakopf"), fullText);
        return RestrictionParser(schema);
    }();
    return parser;
}

// "DaKopfGet" DabId, Restriction -> the open heads of the area; AnzDvw counts the files of the
// business case, LagerbestandVerf is the lowest availability of its positions.
CommandAnswer daKopfGet(CommandContext &ctx)
{
    if (!ctx.params.has(QStringLiteral("DabId")))
        return missingParameter(QStringLiteral("DabId"));
    SqlFragment where;
    QString error;
    if (!headParser().parseRestriction(ctx.params.text(QStringLiteral("Restriction")), &where, &error))
        return badParameter(error);
    QString sql = QStringLiteral(
        "SELECT k.dak_id, k.dak_gfkreis, k.dak_gfnr, k.dak_nakurz, k.dak_fertig, k.dak_import, k.dak_timestamp, "
        "k.dak_datum, k.dak_dabid, k.dak_gruppe, k.dak_bez1, k.dak_bez2, k.dak_info, k.dak_info2, k.dak_info3, "
        "k.dak_gfguid, k.dak_ladress, k.dak_rechan, k.dak_vertreter, k.dak_extgfnr, k.dak_nacharbeit, "
        "(SELECT COUNT(*) FROM dokument d WHERE d.dv_key = k.dak_gfkreis AND d.dv_gfnr = k.dak_gfnr), "
        "(SELECT COALESCE(MIN(%1), 0) FROM dapos p %2 ON s.artnr = p.dap_artnr WHERE p.dap_dakid = k.dak_id), "
        "k.dak_ppsagfstatus "
        "FROM dakopf k JOIN dabereich a ON a.dab_id = k.dak_dabid "
        "WHERE a.dab_mandant = ? AND k.dak_dabid = ? AND k.dak_import <> 'J'")
                      .arg(availability(QStringLiteral("s.abzk"), QStringLiteral("p.dap_menge - p.dap_mengeks")),
                           StockJoin);
    QVariantList values{ctx.caller.mandant, ctx.params.integer(QStringLiteral("DabId"), -1)};
    if (!where.sql.isEmpty()) {
        sql += QStringLiteral(" AND (") + where.sql + u')';
        values += where.values;
    }
    sql += QStringLiteral(" ORDER BY k.dak_datum, k.dak_id");
    return table(ctx.db, sql, values,
                 {{"dak_id", "Integer"},        {"dak_gfkreis", "String", 3},   {"dak_gfnr", "String", 10},
                  {"dak_nakurz", "String", 7},  {"dak_fertig", "String", 1},    {"dak_import", "String", 1},
                  {"dak_timestamp", "DateTime"}, {"dak_datum", "Date"},          {"dak_dabid", "Integer"},
                  {"dak_gruppe", "String", 50}, {"dak_bez1", "String", 50},     {"dak_bez2", "String", 50},
                  {"dak_info", "Memo"},         {"dak_info2", "Memo"},          {"dak_info3", "Memo"},
                  {"dak_gfguid", "String", 38}, {"dak_ladress", "String", 7},   {"dak_rechan", "String", 7},
                  {"dak_vertreter", "String", 7}, {"dak_extgfnr", "String", 15}, {"dak_nacharbeit", "String", 1},
                  {"AnzDvw", "Integer"},        {"LagerbestandVerf", "Integer"}, {"PPSAGFStatus", "Integer"}});
}

// "DaKopfUpdate" in two forms: DakId with dak_info3 stores the third info text; DakId with
// Import and BelegArt (1 with document creation, 2 without) closes the head.
CommandAnswer daKopfUpdate(CommandContext &ctx)
{
    int dakId = 0;
    if (auto refused = checkHead(ctx, dakId))
        return *refused;
    const QString stamp = QStringLiteral("dak_timestamp = ") + Stamp;
    QString sql;
    QVariantList values;
    if (ctx.params.has(QStringLiteral("dak_info3"))) {
        sql = QStringLiteral("UPDATE dakopf SET dak_info3 = ?, %1 WHERE dak_id = ?").arg(stamp);
        values = {ctx.params.text(QStringLiteral("dak_info3")), dakId};
    } else if (ctx.params.has(QStringLiteral("Import"))) {
        const int belegArt = ctx.params.integer(QStringLiteral("BelegArt"), 0);
        if (belegArt != 1 && belegArt != 2)
            return badParameter(
                QStringLiteral("Ungültiger Wert für BelegArt: %1").arg(ctx.params.text(QStringLiteral("BelegArt"))));
        sql = QStringLiteral("UPDATE dakopf SET dak_import = ?, dak_belegart = ?, %1 WHERE dak_id = ?").arg(stamp);
        values = {ctx.params.boolean(QStringLiteral("Import")) ? QStringLiteral("J") : QStringLiteral("N"), belegArt,
                  dakId};
    } else {
        return missingParameter(QStringLiteral("dak_info3"));
    }
    QSqlQuery query = prepared(ctx.db, sql, values);
    if (!query.exec())
        return databaseError(query);
    return CommandAnswer();
}

// "DaKopfGetStatus" DakId -> value Status, the head's completion code.
CommandAnswer daKopfGetStatus(CommandContext &ctx)
{
    int dakId = 0;
    if (auto refused = checkHead(ctx, dakId))
        return *refused;
    QString status;
    if (auto failed = headStatus(ctx.db, dakId, status))
        return *failed;
    CommandAnswer answer;
    answer.value(QStringLiteral("Status"), status);
    return answer;
}

// ---------------------------------------------------------------- positions

// "DaPosGet" DakId -> the positions of the head with their storage codes, whether they have
// sub-positions, the article's stock and whether the article has document files.
CommandAnswer daPosGet(CommandContext &ctx)
{
    int dakId = 0;
    if (auto refused = checkHead(ctx, dakId))
        return *refused;
    const QString sql =
        QStringLiteral(
            "SELECT p.dap_id, p.dap_dakid, p.dap_artnr, p.dap_bez1, p.dap_bez2, p.dap_menge, p.dap_mengeks, "
            "p.dap_timestamp, p.dap_ktyp, p.dap_fertig, p.dap_ean, p.dap_mhd, p.dap_mhdks, p.dap_einh, p.dap_faguid, "
            "p.dap_rabatt1, p.dap_netto, p.dap_pnetto, p.dap_anzscann, p.dap_spid, p.dap_sort, p.dap_gewicht, "
            "p.dap_gewichtks, p.dap_lb_inaktiv, lo.lo_kz, lp.lp_kz, p.dap_ldatum, p.dap_lpidnr_std, "
            "p.dap_loidnr_std, p.dap_info, "
            "EXISTS (SELECT 1 FROM dapossub u WHERE u.das_dapid = p.dap_id), "
            "COALESCE(s.gesamt, 0), COALESCE(s.abzk, 0), %1, "
            "EXISTS (SELECT 1 FROM dokument d WHERE d.dv_kz = 'ART' AND d.dv_artnr = p.dap_artnr) "
            "FROM dapos p LEFT JOIN lagerort lo ON lo.lo_idnr = p.dap_loidnr_std "
            "LEFT JOIN lagerplatz lp ON lp.lp_idnr = p.dap_lpidnr_std %2 ON s.artnr = p.dap_artnr "
            "WHERE p.dap_dakid = ? ORDER BY p.dap_sort, p.dap_id")
            .arg(availability(QStringLiteral("s.abzk"), QStringLiteral("p.dap_menge - p.dap_mengeks")), StockJoin);
    return table(ctx.db, sql, {dakId},
                 {{"dap_id", "Integer"},           {"dap_dakid", "Integer"},       {"dap_artnr", "String", 15},
                  {"dap_bez1", "String", 50},      {"dap_bez2", "String", 50},     {"dap_menge", "Float"},
                  {"dap_mengeks", "Float"},        {"dap_timestamp", "DateTime"},  {"dap_ktyp", "Integer"},
                  {"dap_fertig", "String", 1},     {"dap_ean", "String", 15},      {"dap_mhd", "Date"},
                  {"dap_mhdks", "Date"},           {"dap_einh", "String", 3},      {"dap_faguid", "String", 38},
                  {"dap_rabatt1", "Float"},        {"dap_netto", "Float"},         {"dap_pnetto", "Float"},
                  {"dap_anzscann", "Integer"},     {"dap_spid", "Integer"},        {"dap_sort", "Integer"},
                  {"dap_gewicht", "Float"},        {"dap_gewichtks", "Float"},     {"dap_lb_inaktiv", "Boolean"},
                  {"lo_kz", "String", 15},         {"lp_kz", "String", 15},        {"dap_ldatum", "Date"},
                  {"dap_lpidnr_std", "Integer"},   {"dap_loidnr_std", "Integer"},  {"dap_info", "Memo"},
                  {"HasSubPos", "Boolean"},        {"LagerbestandGesamt", "Float"}, {"LagerbestandAbzK", "Float"},
                  {"LagerbestandVerf", "Integer"}, {"AnzDVW", "Boolean"}});
}

// "DaPosSubGet" DakId -> the sub-positions of every position of the head.
CommandAnswer daPosSubGet(CommandContext &ctx)
{
    int dakId = 0;
    if (auto refused = checkHead(ctx, dakId))
        return *refused;
    const QString sql =
        QStringLiteral(
            "SELECT u.das_id, u.das_dapid, u.das_artnr, u.das_bez1, u.das_bez2, u.das_menge, u.das_mengeks, "
            "u.das_timestamp, u.das_ktyp, u.das_fertig, u.das_ean, u.das_mhd, u.das_mhdks, u.das_einh, "
            "u.das_fsguid, u.das_rabatt1, u.das_anzscann, u.das_spid, u.das_sort, u.das_gewicht, u.das_gewichtks, "
            "u.das_lb_inaktiv, u.das_lort, lo.lo_kz, lp.lp_kz, u.das_info, "
            "COALESCE(s.gesamt, 0), COALESCE(s.abzk, 0), %1, "
            "EXISTS (SELECT 1 FROM dokument d WHERE d.dv_kz = 'ART' AND d.dv_artnr = u.das_artnr) "
            "FROM dapossub u JOIN dapos p ON p.dap_id = u.das_dapid "
            "LEFT JOIN lagerplatz lp ON lp.lp_idnr = u.das_lpidnr LEFT JOIN lagerort lo ON lo.lo_idnr = lp.lp_lo_idnr "
            "%2 ON s.artnr = u.das_artnr "
            "WHERE p.dap_dakid = ? ORDER BY p.dap_sort, u.das_sort, u.das_id")
            .arg(availability(QStringLiteral("s.abzk"), QStringLiteral("u.das_menge - u.das_mengeks")), StockJoin);
    return table(ctx.db, sql, {dakId},
                 {{"das_id", "Integer"},           {"das_dapid", "Integer"},       {"das_artnr", "String", 15},
                  {"das_bez1", "String", 50},      {"das_bez2", "String", 50},     {"das_menge", "Float"},
                  {"das_mengeks", "Float"},        {"das_timestamp", "DateTime"},  {"das_ktyp", "String", 1},
                  {"das_fertig", "String", 1},     {"das_ean", "String", 15},      {"das_mhd", "Date"},
                  {"das_mhdks", "Date"},           {"das_einh", "String", 3},      {"das_fsguid", "String", 38},
                  {"das_rabatt1", "Float"},        {"das_anzscann", "Integer"},    {"das_spid", "Integer"},
                  {"das_sort", "Integer"},         {"das_gewicht", "Float"},       {"das_gewichtks", "Float"},
                  {"das_lb_inaktiv", "Boolean"},   {"das_lort", "String", 15},     {"lo_kz", "String", 15},
                  {"lp_kz", "String", 15},         {"das_Info", "Memo"},           {"LagerbestandGesamt", "Float"},
                  {"LagerbestandAbzK", "Float"},   {"LagerbestandVerf", "Integer"}, {"AnzDvw", "Boolean"}});
}

// ---------------------------------------------------------------- position saves

// A column a save stores, with its kind (Integer, Float, Text, Date, Boolean) and, for a
// NOT NULL column, the value an empty parameter stores.
struct StoredColumn
{
    const char *name;
    char kind;
    const char *empty = nullptr;
};

const QList<StoredColumn> &positionColumns()
{
    static const QList<StoredColumn> columns{
        {"dap_sort", 'I', "0"},      {"dap_artnr", 'T'},        {"dap_ean", 'T'},          {"dap_bez1", 'T'},
        {"dap_bez2", 'T'},           {"dap_einh", 'T'},         {"dap_menge", 'F', "0"},   {"dap_mengeks", 'F', "0"},
        {"dap_gewicht", 'F'},        {"dap_gewichtks", 'F'},    {"dap_fertig", 'T', ""},   {"dap_ktyp", 'I', "0"},
        {"dap_info", 'T'},           {"dap_lb_inaktiv", 'B', "0"}, {"dap_spid", 'I', "0"}, {"dap_anzscann", 'I', "0"},
        {"dap_mhd", 'D'},            {"dap_mhdks", 'D'},        {"dap_rabatt1", 'F'},      {"dap_netto", 'F'},
        {"dap_pnetto", 'F'},         {"dap_ldatum", 'D'},       {"dap_lpidnr_std", 'I'},   {"dap_loidnr_std", 'I'},
    };
    return columns;
}

const QList<StoredColumn> &subPositionColumns()
{
    static const QList<StoredColumn> columns{
        {"das_artnr", 'T'},          {"das_bez1", 'T'},         {"das_bez2", 'T'},         {"das_einh", 'T'},
        {"das_menge", 'F', "0"},     {"das_mengeks", 'F', "0"}, {"das_gewicht", 'F'},      {"das_gewichtks", 'F'},
        {"das_fertig", 'T', ""},     {"das_info", 'T'},         {"das_lort", 'T'},         {"das_lb_inaktiv", 'B', "0"},
        {"das_ktyp", 'T', "0"},      {"das_ean", 'T'},          {"das_sort", 'I', "0"},    {"das_spid", 'I', "0"},
        {"das_anzscann", 'I', "0"},  {"das_mhd", 'D'},          {"das_mhdks", 'D'},        {"das_rabatt1", 'F'},
    };
    return columns;
}

// The sent values of the columns, as bound values; parameters of other names are ignored.
// Numbers come with ".", dates as date-times of which the date counts, Booleans as
// True/False.
std::optional<CommandAnswer> sentValues(const CommandParams &params, const QList<StoredColumn> &columns,
                                        QStringList &names, QVariantList &values)
{
    for (const StoredColumn &column : columns) {
        const QString name = QString::fromLatin1(column.name);
        if (!params.has(name))
            continue;
        const QString text = params.text(name).trimmed();
        QVariant value;
        bool ok = true;
        if (text.isEmpty()) {
            if (column.empty)
                value = column.kind == 'T' ? QVariant(QString::fromLatin1(column.empty)) : QVariant(0);
        } else if (column.kind == 'I') {
            value = text.toLongLong(&ok);
        } else if (column.kind == 'F') {
            value = text.toDouble(&ok);
        } else if (column.kind == 'B') {
            value = params.boolean(name) ? 1 : 0;
        } else if (column.kind == 'D') {
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            ok = date.isValid();
            value = date.toString(Qt::ISODate);
        } else {
            value = params.text(name);
        }
        if (!ok)
            return badParameter(QStringLiteral("Ungültiger Wert für %1: %2").arg(name, params.text(name)));
        names << name;
        values << value;
    }
    return std::nullopt;
}

// Recomputes and stores the head's code after a save; the answer carries it as dak_fertig.
CommandAnswer savedAnswer(QSqlDatabase db, int dakId, CommandAnswer answer)
{
    QString status;
    if (auto failed = headStatus(db, dakId, status))
        return *failed;
    QSqlQuery query =
        prepared(db, QStringLiteral("UPDATE dakopf SET dak_fertig = COALESCE(?, '') WHERE dak_id = ?"), {status, dakId});
    if (!query.exec())
        return databaseError(query);
    return answer.value(QStringLiteral("dak_fertig"), status);
}

// "DaPosInsert" dap_dakid and the row's fields -> a new position with a new id and GUID
// (whatever the row carries); shipping articles get stock booking off. Values dap_id,
// dap_faguid, dap_lb_inaktiv and dak_fertig.
CommandAnswer daPosInsertRow(CommandContext &ctx)
{
    int dakId = 0;
    if (auto refused = checkHead(ctx, dakId, QStringLiteral("dap_dakid")))
        return *refused;
    QStringList names;
    QVariantList values;
    if (auto refused = sentValues(ctx.params, positionColumns(), names, values))
        return *refused;
    QSqlQuery shipping = prepared(ctx.db,
                                  QStringLiteral("SELECT 1 FROM artikel WHERE art_nr = ? AND art_gruppe = 'VERS'"),
                                  {ctx.params.text(QStringLiteral("dap_artnr"))});
    if (!shipping.exec())
        return databaseError(shipping);
    const bool lbInaktiv = shipping.next() || ctx.params.boolean(QStringLiteral("dap_lb_inaktiv"));
    const qsizetype at = names.indexOf(QStringLiteral("dap_lb_inaktiv"));
    if (at >= 0) {
        values[at] = lbInaktiv ? 1 : 0;
    } else {
        names << QStringLiteral("dap_lb_inaktiv");
        values << (lbInaktiv ? 1 : 0);
    }
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    names << QStringLiteral("dap_dakid") << QStringLiteral("dap_faguid");
    values << dakId << guid;
    QStringList marks(names.size(), QStringLiteral("?"));
    QSqlQuery insert = prepared(ctx.db,
                                QStringLiteral("INSERT INTO dapos (%1, dap_timestamp) VALUES (%2, %3)")
                                    .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), Stamp),
                                values);
    if (!insert.exec())
        return databaseError(insert);
    CommandAnswer answer;
    answer.value(QStringLiteral("dap_id"), insert.lastInsertId().toString());
    answer.value(QStringLiteral("dap_faguid"), guid);
    answer.value(QStringLiteral("dap_lb_inaktiv"), lbInaktiv ? QStringLiteral("True") : QStringLiteral("False"));
    return savedAnswer(ctx.db, dakId, answer);
}

// "DaPosUpdate" / "DaPosSubUpdate": the row of the caller's client with the sent GUID takes
// every sent field (id, head and GUID stay); value dak_fertig of its head.
CommandAnswer updateRowByGuid(CommandContext &ctx, const QString &table, const QString &prefix,
                              const QString &guidColumn, const QString &headOfRow, const QList<StoredColumn> &columns)
{
    const QString guid = ctx.params.text(guidColumn);
    QSqlQuery row = prepared(ctx.db,
                             QStringLiteral("SELECT r.%1id, %2 FROM %3 r JOIN dakopf k ON k.dak_id = %2 "
                                            "JOIN dabereich a ON a.dab_id = k.dak_dabid "
                                            "WHERE r.%4 = ? AND a.dab_mandant = ?")
                                 .arg(prefix, headOfRow, table, guidColumn),
                             {guid, ctx.caller.mandant});
    if (!row.exec())
        return databaseError(row);
    if (guid.isEmpty() || !row.next())
        return badParameter(QStringLiteral("Position %1 nicht gefunden").arg(guid));
    const qint64 id = row.value(0).toLongLong();
    const int dakId = row.value(1).toInt();
    QStringList names;
    QVariantList values;
    if (auto refused = sentValues(ctx.params, columns, names, values))
        return *refused;
    QStringList sets;
    for (const QString &name : names)
        sets << name + QStringLiteral(" = ?");
    sets << prefix + QStringLiteral("timestamp = ") + Stamp;
    values << id;
    QSqlQuery update = prepared(
        ctx.db, QStringLiteral("UPDATE %1 SET %2 WHERE %3id = ?").arg(table, sets.join(QStringLiteral(", ")), prefix),
        values);
    if (!update.exec())
        return databaseError(update);
    return savedAnswer(ctx.db, dakId, CommandAnswer());
}

CommandAnswer updateByGuid(CommandContext &ctx, const QString &table, const QString &prefix, const QString &guidColumn,
                           const QString &headOfRow, const QList<StoredColumn> &columns)
{
    CommandTransaction transaction(ctx.db);
    return transaction.done(updateRowByGuid(ctx, table, prefix, guidColumn, headOfRow, columns));
}

CommandAnswer daPosInsert(CommandContext &ctx)
{
    CommandTransaction transaction(ctx.db);
    return transaction.done(daPosInsertRow(ctx));
}

CommandAnswer daPosUpdate(CommandContext &ctx)
{
    return updateByGuid(ctx, QStringLiteral("dapos"), QStringLiteral("dap_"), QStringLiteral("dap_faguid"),
                        QStringLiteral("r.dap_dakid"), positionColumns());
}

CommandAnswer daPosSubUpdate(CommandContext &ctx)
{
    return updateByGuid(ctx, QStringLiteral("dapossub"), QStringLiteral("das_"), QStringLiteral("das_fsguid"),
                        QStringLiteral("(SELECT p.dap_dakid FROM dapos p WHERE p.dap_id = r.das_dapid)"),
                        subPositionColumns());
}

} // namespace

void registerDocumentCommands(CommandRegistry &registry)
{
    const QList<CommandSpec> commands{
        {"DaBereicheGet", CommandAccess::User, daBereicheGet},
        {"DaKopfGet", CommandAccess::User, daKopfGet},
        {"DaKopfUpdate", CommandAccess::User, daKopfUpdate},
        {"DaKopfGetStatus", CommandAccess::User, daKopfGetStatus},
        {"DaPosGet", CommandAccess::User, daPosGet},
        {"DaPosSubGet", CommandAccess::User, daPosSubGet},
        {"DaPosInsert", CommandAccess::User, daPosInsert},
        {"DaPosUpdate", CommandAccess::User, daPosUpdate},
        {"DaPosSubUpdate", CommandAccess::User, daPosSubUpdate},
    };
    for (const CommandSpec &spec : commands)
        registry.add(spec);
}
