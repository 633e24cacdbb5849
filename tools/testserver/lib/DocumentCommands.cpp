// Documents: data-exchange areas, document heads, positions and sub-positions, and the head
// changes (third info text, closing). Every command sees only the areas and heads of the
// token's client; the head restriction goes through the restriction parser and reaches the
// database only as schema expressions and bound values.
#include "RestrictionParser.h"
#include "ServerCommand.h"

#include <QSqlQuery>

namespace {

using Column = AnswerTable::Column;
using Type = RestrictionSchema::Type;

using CommandAnswers::badParameter;
using CommandAnswers::databaseError;
using CommandAnswers::missingParameter;
using CommandAnswers::prepared;
using CommandAnswers::table;

// The head DakId of the caller's client, open or closed; an error answer when there is none.
std::optional<CommandAnswer> checkHead(CommandContext &ctx, int &dakId)
{
    if (!ctx.params.has(QStringLiteral("DakId")))
        return missingParameter(QStringLiteral("DakId"));
    dakId = ctx.params.integer(QStringLiteral("DakId"), -1);
    QSqlQuery query = prepared(ctx.db,
                               QStringLiteral("SELECT 1 FROM dakopf JOIN dabereich ON dab_id = dak_dabid "
                                              "WHERE dak_id = ? AND dab_mandant = ?"),
                               {dakId, ctx.caller.mandant});
    if (!query.exec())
        return databaseError(query);
    if (!query.next())
        return badParameter(QStringLiteral("Beleg %1 nicht gefunden").arg(ctx.params.text(QStringLiteral("DakId"))));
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
    const QString stamp = QStringLiteral("dak_timestamp = strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime')");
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

// "DaKopfGetStatus" DakId -> value Status: "J" when every position is done, "T" when some
// position is done, partly done or has a quantity entered, else empty.
CommandAnswer daKopfGetStatus(CommandContext &ctx)
{
    int dakId = 0;
    if (auto refused = checkHead(ctx, dakId))
        return *refused;
    QSqlQuery query = prepared(ctx.db,
                               QStringLiteral("SELECT COUNT(*), COALESCE(SUM(dap_fertig = 'J'), 0), "
                                              "COALESCE(SUM(dap_fertig IN ('J', 'T') OR dap_mengeks > 0), 0) "
                                              "FROM dapos WHERE dap_dakid = ?"),
                               {dakId});
    if (!query.exec() || !query.next())
        return databaseError(query);
    const int count = query.value(0).toInt();
    QString status;
    if (count > 0 && query.value(1).toInt() == count)
        status = QStringLiteral("J");
    else if (query.value(2).toInt() > 0)
        status = QStringLiteral("T");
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
    };
    for (const CommandSpec &spec : commands)
        registry.add(spec);
}
