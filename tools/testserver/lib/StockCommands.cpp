// Stock: the stock rows of an article or a storage place, the transfer list and the
// restocking proposals, and the commands that change stock: booking out (reserving stock
// rows for a picking position), booking in (receipts of a goods-receipt position) and
// transfers to another place. Every answer holds only the rows of the token's client; the
// rows come in storage order (the client sorts them), and a Restriction goes through the
// restriction parser, so client text reaches the database only as bound values. A change
// runs in one database transaction: refused, it changes nothing.
#include "CommandTransaction.h"
#include "RestrictionParser.h"
#include "ServerCommand.h"

#include <QSqlQuery>
#include <QUuid>

#include <cmath>
#include <optional>

namespace {

using Column = AnswerTable::Column;
using Type = RestrictionSchema::Type;

using CommandAnswers::badParameter;
using CommandAnswers::databaseError;
using CommandAnswers::missingParameter;
using CommandAnswers::prepared;
using CommandAnswers::table;

// Stock rows with their receipt, place, location and article, of the caller's client.
const QString StockJoins = QStringLiteral(
    " FROM lagerbestand b JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr "
    "JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr JOIN lagerort lo ON lo.lo_idnr = lp.lp_lo_idnr "
    "JOIN artikel a ON a.art_nr = z.lew_artnr");
const QString StockWhere = QStringLiteral(" WHERE lo.lo_mandant = ? AND a.art_mandant = ? AND b.lbs_menge <> 0");
const QString StockFrom = StockJoins + StockWhere;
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

// The columns the transfer, booking-out and booking-in lists begin with, and their select
// list for the stock row "b" (menge_buchen given; no transfer target).
const QList<Column> BuchungColumns{
    {"vaqrowid", "Integer"},      {"lew_idnr", "Integer"},     {"lew_artnr", "String", 15},
    {"lew_charge", "String", 20}, {"lew_datum", "Date"},       {"lew_snr", "String", 20},
    {"lo_kz", "String", 10},      {"lo_bezeichnung", "String", 50}, {"lp_kz", "String", 15},
    {"lp_bezeichnung", "String", 50}, {"menge_buchen", "Float"}, {"lbs_menge", "Float"},
    {"lo_idnr", "Integer"},       {"lp_idnr", "Integer"},      {"lbs_id", "Integer"},
    {"lo_umbuchen", "Integer"},   {"lp_umbuchen", "Integer"}};

QString buchungSelect(const QString &mengeBuchen)
{
    return QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY b.lbs_id), z.lew_idnr, z.lew_artnr, z.lew_charge, "
                          "z.lew_datum, z.lew_snr, lo.lo_kz, lo.lo_bezeichnung, lp.lp_kz, lp.lp_bezeichnung, %1, "
                          "b.lbs_menge, lo.lo_idnr, lp.lp_idnr, b.lbs_id, 0, 0")
        .arg(mengeBuchen);
}

// The transfer list of the receipt lzrIdnr when it is > 0, else of the article artikelNr (a
// number or an EAN); lbsArt 1: freely usable rows only; lbsIdnr > 0: that stock row only.
CommandAnswer umbuchungList(CommandContext &ctx, int lzrIdnr, const QString &artikelNr, int lbsArt, int lbsIdnr)
{
    QString sql = buchungSelect(QStringLiteral("0")) + QStringLiteral(", b.lbs_art, z.lzr_id") + StockFrom;
    QVariantList values = clientValues(ctx);
    if (lzrIdnr > 0) {
        sql += QStringLiteral(" AND b.lbs_lzr_idnr = ?");
        values << lzrIdnr;
    } else if (!artikelNr.isEmpty()) {
        sql += QStringLiteral(" AND (a.art_nr = ? OR a.art_ean = ?)");
        values << artikelNr << artikelNr;
    } else {
        return missingParameter(QStringLiteral("ArtikelNr"));
    }
    if (lbsArt == 1)
        sql += QStringLiteral(" AND b.lbs_art = 1");
    if (lbsIdnr > 0) {
        sql += QStringLiteral(" AND b.lbs_id = ?");
        values << lbsIdnr;
    }
    return table(ctx.db, sql + StockOrder, values,
                 BuchungColumns + QList<Column>{{"lbs_art", "Integer"}, {"lzr_id", "Integer"}});
}

// "GetArtikelUmbuchungList": the stock rows that can be transferred, one per receipt and
// place: of the receipt LzrIdnr when it is > 0, else of the article ArtikelNr (a number or an
// EAN). LbsArt 1: freely usable rows only; LbsIdnr > 0: that stock row only. Bestandsgenau is
// accepted and does not change the answer.
CommandAnswer getArtikelUmbuchungList(CommandContext &ctx)
{
    const CommandParams &p = ctx.params;
    return umbuchungList(ctx, p.integer(QStringLiteral("LzrIdnr"), 0), p.text(QStringLiteral("ArtikelNr")),
                         p.integer(QStringLiteral("LbsArt"), 0), p.integer(QStringLiteral("LbsIdnr"), 0));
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

// ---------------------------------------------------------------- changes

// Runs a statement; the error answer when it fails.
std::optional<CommandAnswer> run(QSqlQuery &query)
{
    if (!query.exec())
        return databaseError(query);
    return std::nullopt;
}

std::optional<CommandAnswer> run(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = prepared(db, sql, values);
    return run(query);
}

// A quantity parameter: a number, or nothing.
std::optional<double> quantity(const CommandParams &params, const QString &name)
{
    bool ok = false;
    const double value = params.text(name).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString number(double value)
{
    return QString::number(value, 'g', 15);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A position or sub-position of the caller's client, by its GUID.
struct Position
{
    QString guid;
    double menge = 0;  // ordered
    QString belegNr;   // the document's number
};

std::optional<CommandAnswer> findPosition(CommandContext &ctx, const QString &name, Position &position)
{
    position.guid = ctx.params.text(name);
    if (position.guid.isEmpty())
        return missingParameter(name);
    const QString heads = QStringLiteral(
        "JOIN dakopf k ON k.dak_id = p.dap_dakid JOIN dabereich d ON d.dab_id = k.dak_dabid WHERE d.dab_mandant = ? ");
    QSqlQuery query = prepared(ctx.db,
                               QStringLiteral("SELECT p.dap_menge, k.dak_gfnr FROM dapos p ") + heads
                                   + QStringLiteral("AND p.dap_faguid = ? UNION ALL SELECT u.das_menge, k.dak_gfnr "
                                                    "FROM dapossub u JOIN dapos p ON p.dap_id = u.das_dapid ")
                                   + heads + QStringLiteral("AND u.das_fsguid = ?"),
                               {ctx.caller.mandant, position.guid, ctx.caller.mandant, position.guid});
    if (!query.exec())
        return databaseError(query);
    if (!query.next())
        return badParameter(QStringLiteral("Position %1 nicht gefunden").arg(position.guid));
    position.menge = query.value(0).toDouble();
    position.belegNr = query.value(1).toString();
    return std::nullopt;
}

// A storage place of the caller's client: its location's id, or nothing.
std::optional<qlonglong> placeLocation(CommandContext &ctx, int lpIdNr)
{
    QSqlQuery query = prepared(ctx.db,
                               QStringLiteral("SELECT lp.lp_lo_idnr FROM lagerplatz lp JOIN lagerort lo ON "
                                              "lo.lo_idnr = lp.lp_lo_idnr WHERE lp.lp_idnr = ? AND lo.lo_mandant = ?"),
                               {lpIdNr, ctx.caller.mandant});
    if (query.exec() && query.next())
        return query.value(0).toLongLong();
    return std::nullopt;
}

using PositionCommand = CommandAnswer (*)(CommandContext &, const Position &);

// Runs the command of the request's "Mode" for the position named by positionParam.
CommandAnswer byMode(CommandContext &ctx, const QString &positionParam,
                     const QList<QPair<QString, PositionCommand>> &modes)
{
    Position position;
    if (auto refused = findPosition(ctx, positionParam, position))
        return *refused;
    const QString mode = ctx.params.text(QStringLiteral("Mode"));
    for (const auto &[name, command] : modes)
        if (mode == name)
            return command(ctx, position);
    return badParameter(QStringLiteral("Ungültiger Wert für Mode: %1").arg(mode));
}

// ---- booking out: a picking position reserves quantities on stock rows (lagerreservierung);
// a row's menge_kom is the total reserved on it.

// The stock rows of the article ArtNr (of the receipt LzrIdnr only, when > 0; freely usable
// ones only for LbsArt 1), with what the position reserved on each as menge_kom_a and nothing
// to book yet (menge_buchen NULL); value MengeGesamt: everything the position reserved.
CommandAnswer abgangList(CommandContext &ctx, const Position &position)
{
    const CommandParams &p = ctx.params;
    const QString artNr = p.text(QStringLiteral("ArtNr"));
    const int lzrIdnr = p.integer(QStringLiteral("LzrIdnr"), 0);
    QString sql = buchungSelect(QStringLiteral("NULL"))
        + QStringLiteral(", b.menge_kom, COALESCE(r.lrv_menge, 0), z.lzr_id, b.lbs_art") + StockJoins
        + QStringLiteral(" LEFT JOIN lagerreservierung r ON r.lrv_lbs_id = b.lbs_id AND r.lrv_pos_guid = ?")
        + StockWhere;
    QVariantList values{position.guid, ctx.caller.mandant, ctx.caller.mandant};
    if (artNr.isEmpty() && lzrIdnr <= 0)
        return missingParameter(QStringLiteral("ArtNr"));
    if (!artNr.isEmpty()) {
        sql += QStringLiteral(" AND a.art_nr = ?");
        values << artNr;
    }
    if (lzrIdnr > 0) {
        sql += QStringLiteral(" AND b.lbs_lzr_idnr = ?");
        values << lzrIdnr;
    }
    if (p.integer(QStringLiteral("LbsArt"), 0) == 1)
        sql += QStringLiteral(" AND b.lbs_art = 1");
    CommandAnswer answer = table(ctx.db, sql + StockOrder, values,
                                 BuchungColumns
                                     + QList<Column>{{"menge_kom", "Float"}, {"menge_kom_a", "Float"},
                                                     {"lzr_id", "Integer"}, {"lbs_art", "Integer"}});
    if (!answer.ok)
        return answer;
    QSqlQuery total = prepared(
        ctx.db, QStringLiteral("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?"),
        {position.guid});
    if (!total.exec() || !total.next())
        return databaseError(total);
    return answer.value(QStringLiteral("MengeGesamt"), number(total.value(0).toDouble()));
}

// "Update": the position's reservation on the row lbs_id becomes menge_buchen (0 removes it);
// refused when negative or above what the other reservations leave of the row.
CommandAnswer abgangUpdate(CommandContext &ctx, const Position &position)
{
    const int lbsId = ctx.params.integer(QStringLiteral("lbs_id"), 0);
    const std::optional<double> menge = quantity(ctx.params, QStringLiteral("menge_buchen"));
    if (!menge || *menge < 0)
        return badParameter(
            QStringLiteral("Ungültige Menge: %1").arg(ctx.params.text(QStringLiteral("menge_buchen"))));
    QSqlQuery row = prepared(ctx.db,
                             QStringLiteral("SELECT b.lbs_menge, b.menge_kom, COALESCE(r.lrv_menge, 0) "
                                            "FROM lagerbestand b JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr "
                                            "JOIN lagerort lo ON lo.lo_idnr = lp.lp_lo_idnr "
                                            "LEFT JOIN lagerreservierung r ON r.lrv_lbs_id = b.lbs_id "
                                            "AND r.lrv_pos_guid = ? WHERE b.lbs_id = ? AND lo.lo_mandant = ?"),
                             {position.guid, lbsId, ctx.caller.mandant});
    if (!row.exec())
        return databaseError(row);
    if (!row.next())
        return badParameter(QStringLiteral("Bestand %1 nicht gefunden").arg(lbsId));
    const double own = row.value(2).toDouble();
    const double frei = row.value(0).toDouble() - (row.value(1).toDouble() - own);
    row.finish();
    if (*menge > frei + 1e-9)
        return badParameter(
            QStringLiteral("Menge %1 übersteigt den freien Bestand %2").arg(number(*menge), number(frei)));

    CommandTransaction transaction(ctx.db);
    if (auto failed = run(ctx.db,
                          QStringLiteral("DELETE FROM lagerreservierung WHERE lrv_pos_guid = ? AND lrv_lbs_id = ?"),
                          {position.guid, lbsId}))
        return *failed;
    if (*menge > 0) {
        if (auto failed = run(ctx.db, QStringLiteral("INSERT INTO lagerreservierung VALUES (?, ?, ?)"),
                              {position.guid, lbsId, *menge}))
            return *failed;
    }
    if (auto failed = run(ctx.db, QStringLiteral("UPDATE lagerbestand SET menge_kom = menge_kom + ? WHERE lbs_id = ?"),
                          {*menge - own, lbsId}))
        return *failed;
    if (auto failed = transaction.commit())
        return *failed;
    return abgangList(ctx, position);
}

// "LbsAbgangListeGefall" Mode "Get" or "Update" for the position Guid.
CommandAnswer lbsAbgangListeGefall(CommandContext &ctx)
{
    return byMode(ctx, QStringLiteral("Guid"),
                  {{QStringLiteral("Get"), abgangList}, {QStringLiteral("Update"), abgangUpdate}});
}

// ---- booking in: each booking of a goods-receipt position (lagerbuchung) made a receipt and
// its stock row.

// The position's bookings: menge_buchen and menge_buchen_leh the booked quantity, menge_res
// the position's ordered quantity, menge_wa 0; value MengeGesamt: everything booked.
CommandAnswer zugangList(CommandContext &ctx, const Position &position)
{
    const QString sql = buchungSelect(QStringLiteral("m.lbm_menge"))
        + QStringLiteral(", z.lzr_id, b.lbs_art, ?, 0, m.lbm_menge, m.lbm_guid FROM lagerbuchung m "
                         "JOIN lagerbestand b ON b.lbs_id = m.lbm_lbs_id "
                         "JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr JOIN lagerplatz lp ON lp.lp_idnr = b.lbs_lp_idnr "
                         "JOIN lagerort lo ON lo.lo_idnr = lp.lp_lo_idnr "
                         "WHERE m.lbm_pos_guid = ? ORDER BY b.lbs_id");
    CommandAnswer answer = table(ctx.db, sql, {position.menge, position.guid},
                                 BuchungColumns
                                     + QList<Column>{{"lzr_id", "Integer"}, {"lbs_art", "Integer"},
                                                     {"menge_res", "Float"}, {"menge_wa", "Float"},
                                                     {"menge_buchen_leh", "Float"}, {"lbm_guid", "String", 38}});
    if (!answer.ok)
        return answer;
    QSqlQuery total = prepared(
        ctx.db, QStringLiteral("SELECT COALESCE(SUM(lbm_menge), 0) FROM lagerbuchung WHERE lbm_pos_guid = ?"),
        {position.guid});
    if (!total.exec() || !total.next())
        return databaseError(total);
    return answer.value(QStringLiteral("MengeGesamt"), number(total.value(0).toDouble()));
}

// "Get": the bookings, the booking-in properties of the article ArtNr and its fixed place of
// the client (LagerplatzIdStd, 0 when none).
CommandAnswer zugangGet(CommandContext &ctx, const Position &position)
{
    const QString artNr = ctx.params.text(QStringLiteral("ArtNr"));
    CommandAnswer answer = zugangList(ctx, position);
    if (!answer.ok)
        return answer;
    QSqlQuery flags = prepared(ctx.db,
                               QStringLiteral("SELECT alg_lagerbuchen, alg_charge, alg_datum, alg_seriennr, "
                                              "alg_groesse, alg_farbe FROM artikel_lager WHERE alg_artnr = ?"),
                               {artNr});
    if (!flags.exec())
        return databaseError(flags);
    const bool found = flags.next();
    const char *const names[] = {"Lagerbuchen", "Charge", "Datum", "SerienNr", "Groesse", "Farbe"};
    for (int i = 0; i < 6; ++i)
        answer.value(QString::fromLatin1(names[i]), boolText(found && flags.value(i).toInt() != 0));
    QSqlQuery place = prepared(ctx.db,
                               QStringLiteral("SELECT lp.lp_idnr FROM lagerplatz lp JOIN lagerort lo ON "
                                              "lo.lo_idnr = lp.lp_lo_idnr WHERE lp.lp_fix_artnr = ? "
                                              "AND lo.lo_mandant = ? ORDER BY lp.lp_idnr LIMIT 1"),
                               {artNr, ctx.caller.mandant});
    if (!place.exec())
        return databaseError(place);
    return answer.value(QStringLiteral("LagerplatzIdStd"),
                        place.next() ? place.value(0).toString() : QStringLiteral("0"));
}

// "Add": a receipt of the first ArtNr (batch Charge, best-before date Datum, serial number
// SerienNr; a date before 1900 is none), its stock row of the kind Bestandsart with Menge on
// the place LpIdNr, and the booking. Groesse and Farbe are accepted and not kept.
CommandAnswer zugangAdd(CommandContext &ctx, const Position &position)
{
    const CommandParams &p = ctx.params;
    const QString artNr = p.text(QStringLiteral("ArtNr"));
    const std::optional<double> menge = quantity(p, QStringLiteral("Menge"));
    if (!menge || *menge <= 0)
        return badParameter(QStringLiteral("Ungültige Menge: %1").arg(p.text(QStringLiteral("Menge"))));
    const int lpIdNr = p.integer(QStringLiteral("LpIdNr"), -1);
    if (!placeLocation(ctx, lpIdNr))
        return badParameter(QStringLiteral("Lagerplatz %1 nicht gefunden").arg(p.text(QStringLiteral("LpIdNr"))));
    const int art = p.integer(QStringLiteral("Bestandsart"), 0);
    if (art < 1 || art > 3)
        return badParameter(QStringLiteral("Ungültige Bestandsart: %1").arg(p.text(QStringLiteral("Bestandsart"))));
    QSqlQuery article = prepared(ctx.db, QStringLiteral("SELECT 1 FROM artikel WHERE art_nr = ? AND art_mandant = ?"),
                                 {artNr, ctx.caller.mandant});
    if (!article.exec())
        return databaseError(article);
    if (!article.next())
        return badParameter(QStringLiteral("Artikel %1 nicht gefunden").arg(artNr));
    const auto textOrNull = [&p](const char *name) {
        const QString value = p.text(QString::fromLatin1(name));
        return value.isEmpty() ? QVariant() : QVariant(value);
    };
    const QDate datum = QDate::fromString(p.text(QStringLiteral("Datum")).left(10), Qt::ISODate);
    const QVariant datumValue = datum.isValid() && datum.year() >= 1900 ? QVariant(datum.toString(Qt::ISODate))
                                                                         : QVariant();

    CommandTransaction transaction(ctx.db);
    QSqlQuery next(ctx.db);
    if (!next.exec(QStringLiteral("SELECT COALESCE(MAX(lzr_id), 0) + 1, COALESCE(MAX(lew_idnr), 0) + 1 "
                                  "FROM lagerzugang"))
        || !next.next())
        return databaseError(next);
    const qlonglong lzrId = next.value(0).toLongLong();
    const qlonglong lewIdnr = next.value(1).toLongLong();
    next.finish();
    if (auto failed = run(ctx.db, QStringLiteral("INSERT INTO lagerzugang VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {lzrId, lewIdnr, artNr, textOrNull("Charge"), datumValue,
                           textOrNull("SerienNr"), position.belegNr}))
        return *failed;
    QSqlQuery stock = prepared(
        ctx.db,
        QStringLiteral("INSERT INTO lagerbestand (lbs_lzr_idnr, lbs_lp_idnr, lbs_art, lbs_menge) VALUES (?, ?, ?, ?)"),
        {lzrId, lpIdNr, art, *menge});
    if (auto failed = run(stock))
        return *failed;
    if (auto failed = run(ctx.db, QStringLiteral("INSERT INTO lagerbuchung VALUES (?, ?, ?, ?)"),
                          {QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), position.guid,
                           stock.lastInsertId(), *menge}))
        return *failed;
    if (auto failed = transaction.commit())
        return *failed;
    return zugangList(ctx, position);
}

// "Delete": the booking Guid of the position with its stock row, and its receipt when no
// stock of it is left.
CommandAnswer zugangDelete(CommandContext &ctx, const Position &position)
{
    const QString guid = ctx.params.text(QStringLiteral("Guid"));
    QSqlQuery booking = prepared(ctx.db,
                                 QStringLiteral("SELECT m.lbm_lbs_id, b.lbs_lzr_idnr FROM lagerbuchung m JOIN "
                                                "lagerbestand b ON b.lbs_id = m.lbm_lbs_id "
                                                "WHERE m.lbm_guid = ? AND m.lbm_pos_guid = ?"),
                                 {guid, position.guid});
    if (!booking.exec())
        return databaseError(booking);
    if (!booking.next())
        return badParameter(QStringLiteral("Buchung %1 nicht gefunden").arg(guid));
    const QVariant lbsId = booking.value(0);
    const QVariant lzrId = booking.value(1);
    booking.finish();

    CommandTransaction transaction(ctx.db);
    const QList<QPair<QString, QVariantList>> statements{
        {QStringLiteral("DELETE FROM lagerbuchung WHERE lbm_guid = ?"), {guid}},
        {QStringLiteral("DELETE FROM lagerreservierung WHERE lrv_lbs_id = ?"), {lbsId}},
        {QStringLiteral("DELETE FROM lagerbestand WHERE lbs_id = ?"), {lbsId}},
        {QStringLiteral("DELETE FROM lagerzugang WHERE lzr_id = ? AND NOT EXISTS "
                        "(SELECT 1 FROM lagerbestand WHERE lbs_lzr_idnr = ?)"),
         {lzrId, lzrId}},
    };
    for (const auto &[sql, values] : statements)
        if (auto failed = run(ctx.db, sql, values))
            return *failed;
    if (auto failed = transaction.commit())
        return *failed;
    return zugangList(ctx, position);
}

// "LbsZugangListeGefall" Mode "Get", "Add" or "Delete" for the position GuidPos.
CommandAnswer lbsZugangListeGefall(CommandContext &ctx)
{
    return byMode(ctx, QStringLiteral("GuidPos"),
                  {{QStringLiteral("Get"), zugangGet}, {QStringLiteral("Add"), zugangAdd},
                   {QStringLiteral("Delete"), zugangDelete}});
}

// ---- transfer

// "MakeArtikelUmbuchung": menge_buchen of the stock row lbs_id moves to the place lp_umbuchen
// of the location lo_umbuchen, onto the row of the same receipt and kind there (a new one
// when none). Refused: a quantity <= 0 or above the row's, an unknown target, a target
// outside lo_umbuchen, or the row's own place. Answers the transfer list of the receipt
// LzrIdnr when it is > 0, else of the row's article.
CommandAnswer makeArtikelUmbuchung(CommandContext &ctx)
{
    const CommandParams &p = ctx.params;
    const int lbsId = p.integer(QStringLiteral("lbs_id"), 0);
    QSqlQuery source = prepared(ctx.db,
                                QStringLiteral("SELECT b.lbs_lzr_idnr, b.lbs_lp_idnr, b.lbs_art, b.lbs_menge, "
                                               "z.lew_artnr") + StockJoins
                                    + QStringLiteral(" WHERE lo.lo_mandant = ? AND a.art_mandant = ? AND b.lbs_id = ?"),
                                {ctx.caller.mandant, ctx.caller.mandant, lbsId});
    if (!source.exec())
        return databaseError(source);
    if (!source.next())
        return badParameter(QStringLiteral("Bestand %1 nicht gefunden").arg(p.text(QStringLiteral("lbs_id"))));
    const std::optional<double> menge = quantity(p, QStringLiteral("menge_buchen"));
    if (!menge || *menge <= 0 || *menge > source.value(3).toDouble() + 1e-9)
        return badParameter(QStringLiteral("Ungültige Menge: %1").arg(p.text(QStringLiteral("menge_buchen"))));
    const int target = p.integer(QStringLiteral("lp_umbuchen"), 0);
    const std::optional<qlonglong> targetLocation = placeLocation(ctx, target);
    if (!targetLocation)
        return badParameter(QStringLiteral("Lagerplatz %1 nicht gefunden").arg(p.text(QStringLiteral("lp_umbuchen"))));
    if (*targetLocation != p.integer(QStringLiteral("lo_umbuchen"), 0))
        return badParameter(QStringLiteral("Lagerplatz %1 liegt nicht im Lagerort %2")
                                .arg(target)
                                .arg(p.text(QStringLiteral("lo_umbuchen"))));
    if (target == source.value(1).toLongLong())
        return badParameter(QStringLiteral("Lagerplatz %1 ist der Quelllagerplatz").arg(target));
    const QVariant lzrId = source.value(0);
    const QVariant art = source.value(2);
    const QString artNr = source.value(4).toString();
    source.finish();

    CommandTransaction transaction(ctx.db);
    if (auto failed = run(ctx.db, QStringLiteral("UPDATE lagerbestand SET lbs_menge = lbs_menge - ? WHERE lbs_id = ?"),
                          {*menge, lbsId}))
        return *failed;
    QSqlQuery merged = prepared(ctx.db,
                                QStringLiteral("UPDATE lagerbestand SET lbs_menge = lbs_menge + ? WHERE lbs_id = "
                                               "(SELECT MIN(lbs_id) FROM lagerbestand WHERE lbs_lzr_idnr = ? AND "
                                               "lbs_lp_idnr = ? AND lbs_art = ?)"),
                                {*menge, lzrId, target, art});
    if (auto failed = run(merged))
        return *failed;
    if (merged.numRowsAffected() == 0) {
        if (auto failed = run(ctx.db,
                              QStringLiteral("INSERT INTO lagerbestand (lbs_lzr_idnr, lbs_lp_idnr, lbs_art, lbs_menge) "
                                             "VALUES (?, ?, ?, ?)"),
                              {lzrId, target, art, *menge}))
            return *failed;
    }
    if (auto failed = transaction.commit())
        return *failed;
    return umbuchungList(ctx, p.integer(QStringLiteral("LzrIdnr"), 0), artNr, 0, 0);
}

} // namespace

void registerStockCommands(CommandRegistry &registry)
{
    const QList<CommandSpec> commands{
        {"GetLagerbestandDetail", CommandAccess::User, getLagerbestandDetail},
        {"GetLagerOrtBestandList", CommandAccess::User, getLagerOrtBestandList},
        {"GetArtikelUmbuchungList", CommandAccess::User, getArtikelUmbuchungList},
        {"Nachmagazinierung", CommandAccess::User, nachmagazinierung},
        {"LbsAbgangListeGefall", CommandAccess::User, lbsAbgangListeGefall},
        {"LbsZugangListeGefall", CommandAccess::User, lbsZugangListeGefall},
        {"MakeArtikelUmbuchung", CommandAccess::User, makeArtikelUmbuchung},
    };
    for (const CommandSpec &spec : commands)
        registry.add(spec);
}
