// Master data: storage locations and places, units, articles and their minimum stock. Every
// answer holds only the rows of the token's client; SQL fragments from the client go through
// the restriction parser and reach the database only as schema expressions and bound values.
#include "RestrictionParser.h"
#include "ServerCommand.h"

#include <QSqlQuery>

namespace {

using Column = AnswerTable::Column;
using Type = RestrictionSchema::Type;
using CommandAnswers::badParameter;
using CommandAnswers::missingParameter;
using CommandAnswers::table;

// ---------------------------------------------------------------- storage places

const RestrictionParser &placeParser()
{
    static const RestrictionParser parser = [] {
        RestrictionSchema schema;
        const QList<QPair<const char *, Type>> columns{
            {"lp_idnr", Type::Integer},   {"lp_kz", Type::Text},          {"lp_bezeichnung", Type::Text},
            {"lp_lo_idnr", Type::Integer}, {"lp_breite", Type::Float},     {"lp_tiefe", Type::Float},
            {"lp_hoehe", Type::Float},     {"lp_regal_zeile", Type::Integer}, {"lp_regal_lp", Type::Integer},
            {"lp_regal_hp", Type::Integer}, {"lp_regal_pp", Type::Integer}, {"lp_fix_artnr", Type::Text},
            {"lo_idnr", Type::Integer},    {"lo_kz", Type::Text},          {"lo_bezeichnung", Type::Text},
        };
        for (const auto &[name, type] : columns) {
            const QString column = QString::fromLatin1(name);
            const QString table = column.startsWith(u"lp_") ? QStringLiteral("lp.") : QStringLiteral("lo.");
            const QString qualified = table + column;
            schema.addColumn(column, type, qualified).addColumn(qualified, type);
        }
        return RestrictionParser(schema);
    }();
    return parser;
}

const QString PlaceFrom = QStringLiteral(" FROM lagerplatz lp JOIN lagerort lo ON lo.lo_idnr = lp.lp_lo_idnr "
                                         "WHERE lo.lo_mandant = ? AND lo.lo_aktiv = 1");
const QString PlaceOrder = QStringLiteral(" ORDER BY lp.lp_lo_idnr, lp.lp_kz");

// Without parameters: every place of the client's locations. With any of Restriction,
// NurFreie, ArtNr, Belegung or Bestand4ArtNr: the free-place search, with the shelf columns,
// occupancy and the stock of one article per place:
//   NurFreie      only places without stock
//   ArtNr         leaves out places that are the fixed place of another article;
//                 IsFixerLP then says whether the place is this article's fixed place
//   Belegung      fills Belegt (NULL otherwise)
//   Bestand4ArtNr fills Bestand4Artikel with that article's stock on the place
CommandAnswer getLagerPlaetzeList(CommandContext &ctx)
{
    const CommandParams &p = ctx.params;
    bool search = false;
    for (const char *name : {"Restriction", "NurFreie", "ArtNr", "Belegung", "Bestand4ArtNr"})
        search = search || p.has(QString::fromLatin1(name));
    if (!search) {
        return table(ctx.db,
                     QStringLiteral("SELECT lp.lp_idnr, lp.lp_kz, lp.lp_bezeichnung, lp.lp_lo_idnr, lp.lp_breite, "
                                    "lp.lp_tiefe, lp.lp_hoehe, lp.lp_fix_artnr, COALESCE(lp.lp_fix_artnr, '') <> ''")
                         + PlaceFrom + PlaceOrder,
                     {ctx.caller.mandant},
                     {{"lp_idnr", "Integer"}, {"lp_kz", "String", 20}, {"lp_bezeichnung", "String", 50},
                      {"lp_lo_idnr", "Integer"}, {"lp_breite", "Float"}, {"lp_tiefe", "Float"}, {"lp_hoehe", "Float"},
                      {"lp_fix_artnr", "String", 20}, {"IsFixerLP", "Boolean"}});
    }

    const QString artNr = p.text(QStringLiteral("ArtNr"));
    const QString bestandArtNr = p.text(QStringLiteral("Bestand4ArtNr"));
    const QString occupied = QStringLiteral("EXISTS (SELECT 1 FROM lagerbestand b WHERE b.lbs_lp_idnr = lp.lp_idnr "
                                            "AND b.lbs_menge > 0)");
    QVariantList values;
    QString sql = QStringLiteral("SELECT lp.lp_idnr, lp.lp_kz, lp.lp_bezeichnung, lp.lp_lo_idnr, lp.lp_breite, "
                                 "lp.lp_tiefe, lp.lp_hoehe, lp.lp_regal_zeile, lp.lp_regal_lp, lp.lp_regal_hp, "
                                 "lp.lp_regal_pp, ");
    sql += p.boolean(QStringLiteral("Belegung")) ? occupied : QStringLiteral("NULL");
    if (bestandArtNr.isEmpty()) {
        sql += QStringLiteral(", NULL");
    } else {
        sql += QStringLiteral(", (SELECT SUM(b.lbs_menge) FROM lagerbestand b JOIN lagerzugang z ON z.lzr_id = "
                              "b.lbs_lzr_idnr WHERE b.lbs_lp_idnr = lp.lp_idnr AND z.lew_artnr = ?)");
        values << bestandArtNr;
    }
    sql += QStringLiteral(", lp.lp_fix_artnr, ");
    if (artNr.isEmpty()) {
        sql += QStringLiteral("COALESCE(lp.lp_fix_artnr, '') <> ''");
    } else {
        sql += QStringLiteral("COALESCE(lp.lp_fix_artnr, '') = ?");
        values << artNr;
    }
    sql += PlaceFrom;
    values << ctx.caller.mandant;
    QString error;
    if (!placeParser().appendRestriction(p.text(QStringLiteral("Restriction")), sql, values, &error))
        return badParameter(error);
    if (p.boolean(QStringLiteral("NurFreie")))
        sql += QStringLiteral(" AND NOT ") + occupied;
    if (!artNr.isEmpty()) {
        sql += QStringLiteral(" AND COALESCE(lp.lp_fix_artnr, '') IN ('', ?)");
        values << artNr;
    }
    return table(ctx.db, sql + PlaceOrder, values,
                 {{"lp_idnr", "Integer"}, {"lp_kz", "String", 20}, {"lp_bezeichnung", "String", 50},
                  {"lp_lo_idnr", "Integer"}, {"lp_breite", "Float"}, {"lp_tiefe", "Float"}, {"lp_hoehe", "Float"},
                  {"lp_regal_zeile", "Integer"}, {"lp_regal_lp", "Integer"}, {"lp_regal_hp", "Integer"},
                  {"lp_regal_pp", "Integer"}, {"Belegt", "Boolean"}, {"Bestand4Artikel", "Float"},
                  {"lp_fix_artnr", "String", 20}, {"IsFixerLP", "Boolean"}});
}

// The client's active locations; LagerplatzAktiv true: only those managed by storage places.
CommandAnswer getLagerOrteList(CommandContext &ctx)
{
    QString sql = QStringLiteral("SELECT lo_idnr, lo_kz, lo_m_kz, lo_bezeichnung FROM lagerort "
                                 "WHERE lo_mandant = ? AND lo_aktiv = 1");
    if (ctx.params.boolean(QStringLiteral("LagerplatzAktiv")))
        sql += QStringLiteral(" AND lo_lagerplatz = 1");
    return table(ctx.db, sql + QStringLiteral(" ORDER BY lo_kz"), {ctx.caller.mandant},
                 {{"lo_idnr", "Integer"}, {"lo_kz", "String", 10}, {"lo_m_kz", "String", 5},
                  {"lo_bezeichnung", "String", 50}});
}

// ---------------------------------------------------------------- units

// The code table Key (e.g. "E" units), narrowed by Restriction.
CommandAnswer getDataInfos(CommandContext &ctx)
{
    static const RestrictionParser parser(RestrictionSchema()
                                              .addColumn(QStringLiteral("tab_kz"), Type::Text)
                                              .addColumn(QStringLiteral("tab_code"), Type::Text)
                                              .addColumn(QStringLiteral("tab_bezeichnung"), Type::Text)
                                              .addColumn(QStringLiteral("tab_cvar1"), Type::Text)
                                              .addColumn(QStringLiteral("tab_nvar1"), Type::Float)
                                              .addColumn(QStringLiteral("tab_nvar2"), Type::Float));
    const QString key = ctx.params.text(QStringLiteral("Key"));
    if (key.isEmpty())
        return missingParameter(QStringLiteral("Key"));
    QString sql = QStringLiteral("SELECT tab_kz, tab_code, tab_bezeichnung, tab_cvar1, tab_nvar1, tab_nvar2 "
                                 "FROM tabelle WHERE tab_kz = ?");
    QVariantList values{key};
    QString error;
    if (!parser.appendRestriction(ctx.params.text(QStringLiteral("Restriction")), sql, values, &error))
        return badParameter(error);
    return table(ctx.db, sql + QStringLiteral(" ORDER BY rowid"), values,
                 {{"tab_kz", "String", 5}, {"tab_code", "String", 10}, {"tab_bezeichnung", "String", 50},
                  {"tab_cvar1", "String", 20}, {"tab_nvar1", "Float"}, {"tab_nvar2", "Float"}});
}

// ---------------------------------------------------------------- articles

const RestrictionParser &articleParser()
{
    static const RestrictionParser parser = [] {
        RestrictionSchema schema;
        const QList<QPair<const char *, Type>> columns{
            {"art_nr", Type::Text},        {"art_bez1", Type::Text},       {"art_bez2", Type::Text},
            {"art_ean", Type::Text},       {"art_einh", Type::Text},       {"art_vk_einh", Type::Text},
            {"art_vk_menge", Type::Float}, {"art_gruppe", Type::Text},     {"art_gruppebez", Type::Text},
            {"al_bestnr", Type::Text},     {"al_einh", Type::Text},        {"al_bests", Type::Float},
            {"al_uevp1_einh", Type::Text}, {"al_uevp1_hoehe", Type::Float}, {"al_uevp1_menge", Type::Float},
            {"al_art", Type::Text},        {"al_charge", Type::Integer},   {"al_lagerhinweis", Type::Text},
        };
        for (const auto &[name, type] : columns)
            schema.addColumn(QString::fromLatin1(name), type, QStringLiteral("a.") + QString::fromLatin1(name));
        return RestrictionParser(schema);
    }();
    return parser;
}

QString answerType(Type type)
{
    switch (type) {
    case Type::Integer: return QStringLiteral("Integer");
    case Type::Float: return QStringLiteral("Float");
    case Type::Date: return QStringLiteral("Date");
    case Type::Text: break;
    }
    return QStringLiteral("String");
}

// Which articles: LzrIdnr > 0 the article of that storage receipt, else Ean the articles of
// that EAN, else ArtNr the article of that number or EAN, else every article. Restriction
// narrows, ZusatzFields adds columns after the fixed ones, Orderby sorts (also by the added
// names); without it the order is by number.
CommandAnswer getArtikelInfos(CommandContext &ctx)
{
    const CommandParams &p = ctx.params;
    const RestrictionParser &parser = articleParser();
    QList<Column> columns{
        {"art_nr", "String", 20},    {"art_bez1", "String", 50},   {"art_bez2", "String", 50},
        {"art_einh", "String", 5},   {"al_bestnr", "String", 20},  {"al_einh", "String", 5},
        {"al_bests", "Float"},       {"al_uevp1_einh", "String", 5}, {"al_uevp1_hoehe", "Float"},
        {"al_uevp1_menge", "Float"}, {"art_vk_einh", "String", 5}, {"art_vk_menge", "Float"},
        {"art_ean", "String", 20},
    };
    QString sql = QStringLiteral("SELECT a.art_nr, a.art_bez1, a.art_bez2, a.art_einh, a.al_bestnr, a.al_einh, "
                                 "a.al_bests, a.al_uevp1_einh, a.al_uevp1_hoehe, a.al_uevp1_menge, a.art_vk_einh, "
                                 "a.art_vk_menge, a.art_ean");
    QString error;
    SqlFragment extra;
    if (!parser.parseFieldList(p.text(QStringLiteral("ZusatzFields")), &extra, &error))
        return badParameter(error);
    for (qsizetype i = 0; i < extra.names.size(); ++i) {
        for (const Column &c : std::as_const(columns))
            if (c.name.compare(extra.names.at(i), Qt::CaseInsensitive) == 0)
                return badParameter(QStringLiteral("ZusatzFields nicht zulässig: Spaltenname \"%1\" doppelt")
                                   .arg(extra.names.at(i)));
        columns.append({extra.names.at(i), answerType(extra.types.at(i)), extra.types.at(i) == Type::Text ? 255 : 0});
    }
    if (!extra.sql.isEmpty())
        sql += QStringLiteral(", ") + extra.sql;
    sql += QStringLiteral(" FROM artikel a WHERE a.art_mandant = ?");
    QVariantList values{ctx.caller.mandant};

    appendArticleCondition(p, sql, values);
    if (!parser.appendRestriction(p.text(QStringLiteral("Restriction")), sql, values, &error))
        return badParameter(error);
    SqlFragment order;
    if (!parser.parseOrderBy(p.text(QStringLiteral("Orderby")), &order, &error, extra.names))
        return badParameter(error);
    sql += QStringLiteral(" ORDER BY ") + (order.sql.isEmpty() ? QStringLiteral("a.art_nr") : order.sql);
    return table(ctx.db, sql, values, columns);
}

// The minimum stock of article ArtNr per location (LoIdNr > 0: that location only), with the
// article's stock in the location.
CommandAnswer getArtikelMinBstInfos(CommandContext &ctx)
{
    const int loIdNr = ctx.params.integer(QStringLiteral("LoIdNr"), -1);
    QString sql = QStringLiteral(
        "SELECT m.lmb_idnr, lo.lo_kz, m.lmb_menge, m.lmb_menge_max, m.lmb_stueckelung, "
        "(SELECT COALESCE(SUM(b.lbs_menge), 0) FROM lagerbestand b JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr "
        "JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr WHERE lp.lp_lo_idnr = m.lmb_lo_idnr "
        "AND z.lew_artnr = m.lmb_artnr) "
        "FROM mindestbestand m JOIN lagerort lo ON lo.lo_idnr = m.lmb_lo_idnr JOIN artikel a ON a.art_nr = m.lmb_artnr "
        "WHERE lo.lo_mandant = ? AND a.art_mandant = ? AND m.lmb_artnr = ?");
    QVariantList values{ctx.caller.mandant, ctx.caller.mandant, ctx.params.text(QStringLiteral("ArtNr"))};
    if (loIdNr > 0) {
        sql += QStringLiteral(" AND m.lmb_lo_idnr = ?");
        values << loIdNr;
    }
    return table(ctx.db, sql + QStringLiteral(" ORDER BY lo.lo_kz"), values,
                 {{"lmb_idnr", "Integer"}, {"lo_kz", "String", 10}, {"lmb_menge", "Float"}, {"lmb_menge_max", "Float"},
                  {"lmb_stueckelung", "Float"}, {"Lagerbestand", "Float"}});
}

} // namespace

void registerMasterDataCommands(CommandRegistry &registry)
{
    const QList<CommandSpec> commands{
        {"GetLagerPlaetzeList", CommandAccess::User, getLagerPlaetzeList},
        {"GetLagerOrteList", CommandAccess::User, getLagerOrteList},
        {"GetDataInfos", CommandAccess::User, getDataInfos},
        {"GetArtikelInfos", CommandAccess::User, getArtikelInfos},
        {"GetArtikelMinBstInfos", CommandAccess::User, getArtikelMinBstInfos},
    };
    for (const CommandSpec &spec : commands)
        registry.add(spec);
}
