// Stock: the stock rows of an article or a storage place, the transfer list and the
// restocking proposals. Every answer holds only the rows of the token's client; the rows
// come in storage order (the client sorts them), and a Restriction goes through the
// restriction parser, so client text reaches the database only as bound values.
#include "RestrictionParser.h"
#include "ServerCommand.h"

#include <QSqlQuery>

#include <cmath>

namespace {

using Column = AnswerTable::Column;
using Type = RestrictionSchema::Type;

using CommandAnswers::badParameter;
using CommandAnswers::databaseError;
using CommandAnswers::missingParameter;
using CommandAnswers::prepared;
using CommandAnswers::table;

// Stock rows with their receipt, place, location and article, of the caller's client.
const QString StockFrom = QStringLiteral(
    " FROM lagerbestand b JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr "
    "JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr JOIN lagerort lo ON lo.lo_idnr = lp.lp_lo_idnr "
    "JOIN artikel a ON a.art_nr = z.lew_artnr WHERE lo.lo_mandant = ? AND a.art_mandant = ? AND b.lbs_menge <> 0");
const QString StockOrder = QStringLiteral(" ORDER BY b.lbs_id");

// Quantities by kind: 1 freely usable, 2 quality control; a blocked row shows neither.
const QString QuantityColumns = QStringLiteral(
    "CASE WHEN b.lbs_art = 1 THEN b.lbs_menge ELSE 0 END, CASE WHEN b.lbs_art = 2 THEN b.lbs_menge ELSE 0 END, "
    "b.menge_res, b.menge_bes");

QVariantList clientValues(const CommandContext &ctx)
{
    return {ctx.caller.mandant, ctx.caller.mandant};
}

// "GetLagerbestandDetail": the stock rows of one article, chosen by LzrIdnr > 0 (the
// receipt's article), else Ean, else ArtNr (a number or an EAN). Restriction narrows by
// location or place (lo_idnr, lo_kz, lp_idnr, lp_kz).
CommandAnswer getLagerbestandDetail(CommandContext &ctx)
{
    static const RestrictionParser parser(
        RestrictionSchema()
            .addColumn(QStringLiteral("lo_idnr"), Type::Integer, QStringLiteral("lo.lo_idnr"))
            .addColumn(QStringLiteral("lo_kz"), Type::Text, QStringLiteral("lo.lo_kz"))
            .addColumn(QStringLiteral("lp_idnr"), Type::Integer, QStringLiteral("lp.lp_idnr"))
            .addColumn(QStringLiteral("lp_kz"), Type::Text, QStringLiteral("lp.lp_kz")));
    const CommandParams &p = ctx.params;
    QString sql = QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY b.lbs_id), lo.lo_kz, lp.lp_kz, b.lbs_lzr_idnr, ")
        + QuantityColumns
        + QStringLiteral(", z.lew_datum, z.lew_charge, b.lbs_id, z.lew_artnr, z.BelegNr, b.menge_kom") + StockFrom;
    QVariantList values = clientValues(ctx);
    if (!appendArticleCondition(p, sql, values))
        return missingParameter(QStringLiteral("ArtNr"));
    QString error;
    if (!parser.appendRestriction(p.text(QStringLiteral("Restriction")), sql, values, &error))
        return badParameter(error);
    return table(ctx.db, sql + StockOrder, values,
               {{"idnr", "Integer"}, {"lo_kz", "String", 20}, {"lp_kz", "String", 20}, {"lbs_lzr_idnr", "Integer"},
                {"menge_lbs_fv", "Float"}, {"menge_lbs_qs", "Float"}, {"menge_res", "Float"}, {"menge_bes", "Float"},
                {"lew_datum", "Date"}, {"lew_charge", "String", 20}, {"lbsidnr", "Integer"},
                {"lew_artnr", "String", 20}, {"BelegNr", "String", 15}, {"menge_kom", "Float"}});
}

// "GetLagerOrtBestandList": the stock rows of the place LpIdNr when it is > 0, else of the
// location LoIdNr.
CommandAnswer getLagerOrtBestandList(CommandContext &ctx)
{
    const int loIdNr = ctx.params.integer(QStringLiteral("LoIdNr"), 0);
    const int lpIdNr = ctx.params.integer(QStringLiteral("LpIdNr"), 0);
    QString sql = QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY b.lbs_id), z.lew_artnr, lo.lo_kz, lp.lp_kz, "
                                 "a.art_bez1, a.art_bez2, ")
        + QuantityColumns
        + QStringLiteral(", b.lbs_lzr_idnr, z.lew_charge, z.lew_datum, b.lbs_id, z.BelegNr, b.menge_kom") + StockFrom;
    QVariantList values = clientValues(ctx);
    if (lpIdNr > 0) {
        sql += QStringLiteral(" AND lp.lp_idnr = ?");
        values << lpIdNr;
    } else {
        sql += QStringLiteral(" AND lo.lo_idnr = ?");
        values << loIdNr;
    }
    return table(ctx.db, sql + StockOrder, values,
               {{"idnr", "Integer"}, {"artnr", "String", 20}, {"lo_kz", "String", 20}, {"lp_kz", "String", 20},
                {"art_bez1", "String", 50}, {"art_bez2", "String", 50}, {"menge_lbs_fv", "Float"},
                {"menge_lbs_qs", "Float"}, {"menge_res", "Float"}, {"menge_bes", "Float"},
                {"lbs_lzr_idnr", "Integer"}, {"lew_charge", "String", 20}, {"lew_datum", "Date"},
                {"lbsidnr", "Integer"}, {"BelegNr", "String", 15}, {"menge_kom", "Float"}});
}

// "GetArtikelUmbuchungList": the stock rows that can be transferred, one per receipt and
// place: of the receipt LzrIdnr when it is > 0, else of the article ArtikelNr (a number or an
// EAN). LbsArt 1: freely usable rows only; LbsIdnr > 0: that stock row only. Bestandsgenau is
// accepted and does not change the answer.
CommandAnswer getArtikelUmbuchungList(CommandContext &ctx)
{
    const CommandParams &p = ctx.params;
    QString sql = QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY b.lbs_id), z.lew_idnr, z.lew_artnr, z.lew_charge, "
                                 "z.lew_datum, z.lew_snr, lo.lo_kz, lo.lo_bezeichnung, lp.lp_kz, lp.lp_bezeichnung, 0, "
                                 "b.lbs_menge, lo.lo_idnr, lp.lp_idnr, b.lbs_id, 0, 0, b.lbs_art, z.lzr_id")
        + StockFrom;
    QVariantList values = clientValues(ctx);
    const int lzrIdnr = p.integer(QStringLiteral("LzrIdnr"), 0);
    const QString artikelNr = p.text(QStringLiteral("ArtikelNr"));
    if (lzrIdnr > 0) {
        sql += QStringLiteral(" AND b.lbs_lzr_idnr = ?");
        values << lzrIdnr;
    } else if (!artikelNr.isEmpty()) {
        sql += QStringLiteral(" AND (a.art_nr = ? OR a.art_ean = ?)");
        values << artikelNr << artikelNr;
    } else {
        return missingParameter(QStringLiteral("ArtikelNr"));
    }
    if (p.integer(QStringLiteral("LbsArt"), 0) == 1)
        sql += QStringLiteral(" AND b.lbs_art = 1");
    const int lbsIdnr = p.integer(QStringLiteral("LbsIdnr"), 0);
    if (lbsIdnr > 0) {
        sql += QStringLiteral(" AND b.lbs_id = ?");
        values << lbsIdnr;
    }
    return table(ctx.db, sql + StockOrder, values,
               {{"vaqrowid", "Integer"}, {"lew_idnr", "Integer"}, {"lew_artnr", "String", 15},
                {"lew_charge", "String", 20}, {"lew_datum", "Date"}, {"lew_snr", "String", 20},
                {"lo_kz", "String", 10}, {"lo_bezeichnung", "String", 50}, {"lp_kz", "String", 15},
                {"lp_bezeichnung", "String", 50}, {"menge_buchen", "Float"}, {"lbs_menge", "Float"},
                {"lo_idnr", "Integer"}, {"lp_idnr", "Integer"}, {"lbs_id", "Integer"}, {"lo_umbuchen", "Integer"},
                {"lp_umbuchen", "Integer"}, {"lbs_art", "Integer"}, {"lzr_id", "Integer"}});
}

// Freely usable stock per article and location.
const QString FreeStock = QStringLiteral(
    "WITH fv AS (SELECT z.lew_artnr AS artnr, lp.lp_lo_idnr AS lo_idnr, SUM(b.lbs_menge) AS menge "
    "FROM lagerbestand b JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr "
    "JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr WHERE b.lbs_art = 1 GROUP BY z.lew_artnr, lp.lp_lo_idnr) ");

// "Nachmagazinierung": a proposal for every minimum (article ArtNr, or every article when
// empty) whose location holds less freely usable stock than the minimum. The source is the
// client's other location with the most freely usable stock of the article (its place with
// the most is named), the target place the article's fixed place in the location, else the
// location's first place. The proposal fills up to the maximum in whole packing steps as
// far as the source reaches; a minimum without a source or without a whole step is left out.
CommandAnswer nachmagazinierung(CommandContext &ctx)
{
    const QString artNr = ctx.params.text(QStringLiteral("ArtNr"));
    QString sql = FreeStock
        + QStringLiteral("SELECT a.art_nr, a.art_bez1, a.art_bez2, a.art_einh, m.lmb_menge, m.lmb_menge_max, "
                         "m.lmb_stueckelung, COALESCE(t.menge, 0), lo.lo_idnr, lo.lo_kz "
                         "FROM mindestbestand m JOIN artikel a ON a.art_nr = m.lmb_artnr "
                         "JOIN lagerort lo ON lo.lo_idnr = m.lmb_lo_idnr "
                         "LEFT JOIN fv t ON t.artnr = m.lmb_artnr AND t.lo_idnr = m.lmb_lo_idnr "
                         "WHERE lo.lo_mandant = ? AND a.art_mandant = ? AND COALESCE(t.menge, 0) < m.lmb_menge");
    QVariantList values = clientValues(ctx);
    if (!artNr.isEmpty()) {
        sql += QStringLiteral(" AND m.lmb_artnr = ?");
        values << artNr;
    }
    QSqlQuery below = prepared(ctx.db, sql + QStringLiteral(" ORDER BY a.art_nr, lo.lo_kz"), values);
    if (!below.exec())
        return databaseError(below);

    AnswerTable proposals;
    proposals.columns = {{"artnr", "String", 15},        {"art_bez1", "String", 40},     {"art_bez2", "String", 40},
                     {"art_einh", "String", 3},       {"mindestbestand_lo", "Float"}, {"maximalbestand_lo", "Float"},
                     {"stueckelung_lo", "Float"},     {"lagerstand_lo", "Float"},     {"LoIdNr", "Integer"},
                     {"LoKz", "String", 20},          {"VonLoIdNr", "Integer"},       {"VonLoKz", "String", 20},
                     {"VonLoMenge", "Float"},         {"VorschlagMenge", "Float"},    {"ZuLpIdNr", "Integer"},
                     {"ZuLpKz", "String", 20},        {"VonLpKz", "String", 20}};
    while (below.next()) {
        const QString article = below.value(0).toString();
        const double maximum = below.value(5).toDouble();
        const double step = below.value(6).toDouble() > 0 ? below.value(6).toDouble() : 1.0;
        const double stock = below.value(7).toDouble();
        const qlonglong target = below.value(8).toLongLong();

        QSqlQuery source = prepared(
            ctx.db,
            FreeStock
                + QStringLiteral("SELECT lo.lo_idnr, lo.lo_kz, fv.menge FROM fv "
                                 "JOIN lagerort lo ON lo.lo_idnr = fv.lo_idnr WHERE fv.artnr = ? AND fv.lo_idnr <> ? "
                                 "AND lo.lo_mandant = ? AND fv.menge > 0 ORDER BY fv.menge DESC, lo.lo_kz LIMIT 1"),
            {article, target, ctx.caller.mandant});
        if (!source.exec())
            return databaseError(source);
        if (!source.next())
            continue;
        const double available = source.value(2).toDouble();
        const double proposal = std::floor(std::min(maximum - stock, available) / step) * step;
        if (proposal <= 0)
            continue;

        QSqlQuery fromPlace = prepared(
            ctx.db,
            QStringLiteral("SELECT lp.lp_kz FROM lagerbestand b JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr "
                           "JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr WHERE z.lew_artnr = ? "
                           "AND lp.lp_lo_idnr = ? AND b.lbs_art = 1 GROUP BY lp.lp_idnr, lp.lp_kz "
                           "ORDER BY SUM(b.lbs_menge) DESC, lp.lp_kz LIMIT 1"),
            {article, source.value(0)});
        if (!fromPlace.exec())
            return databaseError(fromPlace);
        QSqlQuery toPlace = prepared(ctx.db,
                                     QStringLiteral("SELECT lp_idnr, lp_kz FROM lagerplatz WHERE lp_lo_idnr = ? "
                                                    "ORDER BY COALESCE(lp_fix_artnr, '') = ? DESC, lp_kz LIMIT 1"),
                                     {target, article});
        if (!toPlace.exec())
            return databaseError(toPlace);
        const bool hasFrom = fromPlace.next();
        const bool hasTo = toPlace.next();

        QVariantList row;
        for (int i = 0; i < 4; ++i)
            row << below.value(i).toString();
        row << below.value(4).toDouble() << maximum << below.value(6).toDouble() << stock << target
            << below.value(9).toString() << source.value(0).toLongLong() << source.value(1).toString() << available
            << proposal
            << (hasTo ? QVariant(toPlace.value(0).toLongLong()) : QVariant())
            << (hasTo ? QVariant(toPlace.value(1).toString()) : QVariant())
            << (hasFrom ? QVariant(fromPlace.value(0).toString()) : QVariant());
        proposals.rows << row;
    }
    CommandAnswer answer;
    answer.table = std::move(proposals);
    return answer;
}

} // namespace

void registerStockCommands(CommandRegistry &registry)
{
    const QList<CommandSpec> commands{
        {"GetLagerbestandDetail", CommandAccess::User, getLagerbestandDetail},
        {"GetLagerOrtBestandList", CommandAccess::User, getLagerOrtBestandList},
        {"GetArtikelUmbuchungList", CommandAccess::User, getArtikelUmbuchungList},
        {"Nachmagazinierung", CommandAccess::User, nachmagazinierung},
    };
    for (const CommandSpec &spec : commands)
        registry.add(spec);
}
