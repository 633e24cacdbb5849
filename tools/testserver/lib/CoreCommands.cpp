// Start-up, login and layout commands: configuration, field definitions, stored layouts.
#include "SampleDatabase.h"
#include "ServerCommand.h"

#include <QSqlQuery>

namespace {

using Column = AnswerTable::Column;

using CommandAnswers::databaseError;
using CommandAnswers::missingParameter;

CommandAnswer getConfig(CommandContext &ctx)
{
    if (ctx.params.text(QStringLiteral("Application")).isEmpty())
        return missingParameter(QStringLiteral("Application"));
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral(
        "SELECT SType, cfg_kz, cfg_section, cfg_key, cfd_mandant, cfg_suffix, cfd_suffix, ValueString, "
        "ValueInt, ValueDate, ValueFloat, ValueBool, ValueMemo FROM config WHERE cfg_app = ? ORDER BY cfg_id"));
    query.addBindValue(ctx.params.text(QStringLiteral("Application")));
    return CommandAnswers::table(query, {
                                           {"SType", "String", 1},
                                           {"cfg_kz", "String", 1},
                                           {"cfg_section", "String", 50},
                                           {"cfg_key", "String", 50},
                                           {"cfd_mandant", "String", 10},
                                           {"cfg_suffix", "String", 1},
                                           {"cfd_suffix", "String", 20},
                                           {"ValueString", "String", 255},
                                           {"ValueInt", "Integer", 0},
                                           {"ValueDate", "DateTime", 0},
                                           {"ValueFloat", "Float", 0},
                                           {"ValueBool", "Boolean", 0},
                                           {"ValueMemo", "Memo", 0},
                                       });
}

CommandAnswer getTabdefDaten(CommandContext &ctx)
{
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral(
        "SELECT fieldname, displaylabel, displayformat, defaultexpression, editmask, alternatecaption, "
        "cust_displaylabel, cust_displayformat, cust_defaultexpression, cust_editmask, cust_alternatecaption "
        "FROM tabdef ORDER BY fieldname"));
    QList<Column> columns;
    for (const char *name : {"fieldname", "displaylabel", "displayformat", "defaultexpression", "editmask",
                             "alternatecaption", "cust_displaylabel", "cust_displayformat", "cust_defaultexpression",
                             "cust_editmask", "cust_alternatecaption"})
        columns.append({QString::fromLatin1(name), QStringLiteral("String"), 100});
    return CommandAnswers::table(query, columns);
}

const QList<Column> &viewDataColumns()
{
    static const QList<Column> columns{
        {"vd_key", "String", 100},      {"vd_name", "String", 100},   {"vd_data", "Blob", 0},
        {"vd_default", "String", 1},    {"vd_user_team", "String", 50}, {"vd_ut_art", "String", 1},
        {"vd_style", "String", 50},
    };
    return columns;
}

const QString ViewDataSelect = QStringLiteral(
    "SELECT vd_key, vd_name, vd_data, vd_default, vd_user_team, vd_ut_art, vd_style FROM viewdata ");
// Private rows ('U') are seen by their own user only.
const QString ViewDataVisible = QStringLiteral("(vd_ut_art <> 'U' OR vd_user_team = ?)");

// Mode 0: the row to apply (the named one, or with an empty name the user's own row before the
// default row before any other); mode 1: every row of the key.
CommandAnswer viewDataDatenGet(CommandContext &ctx)
{
    const QString key = ctx.params.text(QStringLiteral("Key"));
    const QString name = ctx.params.text(QStringLiteral("Name"));
    const int mode = ctx.params.integer(QStringLiteral("Mode"), 0);
    if (key.isEmpty())
        return missingParameter(QStringLiteral("Key"));
    QSqlQuery query(ctx.db);
    if (mode == 1) {
        query.prepare(ViewDataSelect + "WHERE vd_key = ? AND " + ViewDataVisible + " ORDER BY vd_name");
        query.addBindValue(key);
        query.addBindValue(ctx.caller.userName);
    } else if (!name.isEmpty()) {
        query.prepare(ViewDataSelect + "WHERE vd_key = ? AND vd_name = ? AND " + ViewDataVisible);
        query.addBindValue(key);
        query.addBindValue(name);
        query.addBindValue(ctx.caller.userName);
    } else {
        query.prepare(ViewDataSelect + "WHERE vd_key = ? AND " + ViewDataVisible
                      + " ORDER BY vd_ut_art = 'U' DESC, vd_default = 'J' DESC, vd_id LIMIT 1");
        query.addBindValue(key);
        query.addBindValue(ctx.caller.userName);
    }
    return CommandAnswers::table(query, viewDataColumns());
}

// Update 0 inserts and 1 updates (both store the row under key and name, so a first save of a
// filter row with 1 is kept too); 2 deletes. The answer holds the stored row (none after a delete).
CommandAnswer viewDataDatenAdd(CommandContext &ctx)
{
    const QString key = ctx.params.text(QStringLiteral("Key"));
    const QString name = ctx.params.text(QStringLiteral("Name"));
    const int update = ctx.params.integer(QStringLiteral("Update"), -1);
    if (key.isEmpty())
        return missingParameter(QStringLiteral("Key"));
    if (name.isEmpty())
        return missingParameter(QStringLiteral("Name"));
    if (update < 0 || update > 2)
        return CommandAnswer::error(ServerError::BadParameter,
                                    QStringLiteral("Ungültiger Wert für Update: %1").arg(ctx.params.text("Update")));

    QSqlQuery query(ctx.db);
    ctx.db.transaction();
    if (update == 2) {
        query.prepare(QStringLiteral("DELETE FROM viewdata WHERE vd_key = ? AND vd_name = ?"));
        query.addBindValue(key);
        query.addBindValue(name);
    } else {
        const bool isDefault = ctx.params.boolean(QStringLiteral("NurStandard"), false);
        if (isDefault) {
            QSqlQuery clear(ctx.db);
            clear.prepare(QStringLiteral("UPDATE viewdata SET vd_default = 'N' WHERE vd_key = ? AND vd_name <> ?"));
            clear.addBindValue(key);
            clear.addBindValue(name);
            if (!clear.exec()) {
                ctx.db.rollback();
                return databaseError(clear);
            }
        }
        QString utArt = ctx.params.text(QStringLiteral("UserTeamArt"));
        if (utArt.isEmpty())
            utArt = QStringLiteral("*");
        query.prepare(QStringLiteral(
            "INSERT INTO viewdata (vd_key, vd_name, vd_data, vd_default, vd_user_team, vd_ut_art) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (vd_key, vd_name) DO UPDATE SET vd_data = excluded.vd_data, "
            "vd_default = excluded.vd_default, vd_user_team = excluded.vd_user_team, vd_ut_art = excluded.vd_ut_art"));
        query.addBindValue(key);
        query.addBindValue(name);
        query.addBindValue(ctx.params.base64(QStringLiteral("Data")));
        query.addBindValue(isDefault ? QStringLiteral("J") : QStringLiteral("N"));
        query.addBindValue(ctx.params.text(QStringLiteral("UserTeam")));
        query.addBindValue(utArt);
    }
    if (!query.exec()) {
        ctx.db.rollback();
        return databaseError(query);
    }
    ctx.db.commit();

    QSqlQuery stored(ctx.db);
    stored.prepare(ViewDataSelect + "WHERE vd_key = ? AND vd_name = ?");
    stored.addBindValue(key);
    stored.addBindValue(name);
    return CommandAnswers::table(stored, viewDataColumns());
}

// One refusal text for an unknown user, a locked user and a wrong password. A user with the
// right password but no allowed client gets the answer "Login" = False and nothing else.
CommandAnswer loginAppServer(CommandContext &ctx)
{
    const QString user = ctx.params.text(QStringLiteral("User")).trimmed().toUpper();
    const QString password = ctx.params.text(QStringLiteral("Password"));
    const CommandAnswer refused =
        CommandAnswer::error(ServerError::LoginRefused, QStringLiteral("Benutzer oder Passwort falsch"));
    QSqlQuery query(ctx.db);
    query.prepare(QStringLiteral(
        "SELECT bn_id, bn_salt, bn_hash, bn_level, bn_mandant, bn_mandanten, bn_aktiv FROM benutzer WHERE bn_name = ?"));
    query.addBindValue(user);
    if (!query.exec())
        return databaseError(query);
    if (!query.next() || user.isEmpty())
        return refused;
    if (!SampleDatabase::checkPassword(password, query.value(1).toString(), query.value(2).toString())
        || query.value(6).toInt() == 0)
        return refused;
    CommandAnswer answer;
    if (query.value(5).toString().trimmed().isEmpty())
        return answer.value(QStringLiteral("Login"), QStringLiteral("False"));
    answer.value(QStringLiteral("Login"), QStringLiteral("True"))
        .value(QStringLiteral("UserId"), query.value(0).toString())
        .value(QStringLiteral("Mandant"), query.value(4).toString())
        .value(QStringLiteral("UserLevel"), query.value(3).toString())
        .value(QStringLiteral("MandantenErlaubt"), query.value(5).toString());
    return answer;
}

} // namespace

void registerCoreCommands(CommandRegistry &registry)
{
    const QList<CommandSpec> commands{
        {"GetConfig", CommandAccess::InternalOrUser, getConfig},
        {"GetTabdefDaten", CommandAccess::InternalOrUser, getTabdefDaten},
        {"ViewDataDatenGet", CommandAccess::InternalOrUser, viewDataDatenGet},
        {"ViewDataDatenAdd", CommandAccess::InternalOrUser, viewDataDatenAdd},
        {"LoginAppServer", CommandAccess::AnyToken, loginAppServer},
    };
    for (const CommandSpec &spec : commands)
        registry.add(spec);
}
