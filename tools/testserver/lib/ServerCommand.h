#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QSqlQuery;

// Which tokens a command accepts. Every token must be correctly signed, unexpired, of the
// user-token type and carry the client's GUID claim.
enum class CommandAccess {
    // the internal token (user -1, no client) or a token of an existing user for an allowed client
    InternalOrUser,
    // any token (the login itself: before it the token names no real user yet)
    AnyToken,
    // only a token of an existing, active user for one of the user's allowed clients
    User,
};

// The parameters of a request, in document order; duplicate names are kept and look-ups take
// the first match, ignoring case.
class CommandParams
{
public:
    QList<QPair<QString, QString>> list;

    bool has(const QString &name) const;
    QString text(const QString &name, const QString &fallback = QString()) const;
    int integer(const QString &name, int fallback = 0) const;            // fallback when no number
    bool boolean(const QString &name, bool fallback = false) const;      // True/False or a number
    QByteArray base64(const QString &name) const;                        // line breaks ignored
};

// Who sent a request, from the checked token (and the user table for user tokens).
struct CommandCaller
{
    bool internal = false; // user -1 and no client
    int userId = -1;
    QString mandant;
    QString appName;
    QString userName; // empty for the internal token
    int userLevel = 0;
};

// A table of an answer: typed columns (the answer table's type names: String, Memo, Integer,
// Largeint, Float, Boolean, Date, DateTime, Blob) and rows of values; an invalid QVariant is NULL.
struct AnswerTable
{
    struct Column
    {
        QString name;
        QString type = QStringLiteral("String");
        int size = 0;
    };
    QList<Column> columns;
    QList<QVariantList> rows;

    // Reads every row of an executed query; the query's columns are taken in order and must
    // match columns in number. Values are converted to the column's type.
    static AnswerTable fromQuery(QSqlQuery &query, const QList<Column> &columns);
};

// What a command answers: an error (code and text, HTTP 200 with an error envelope) or
// success with simple values (in order) and an optional table.
struct CommandAnswer
{
    bool ok = true;
    QString errorCode;
    QString errorText;
    QList<QPair<QString, QString>> values;
    std::optional<AnswerTable> table;

    static CommandAnswer error(const QString &code, const QString &text);
    CommandAnswer &value(const QString &name, const QString &text);
};

// Answers the command files share.
namespace CommandAnswers {
CommandAnswer databaseError(const QSqlQuery &query);
CommandAnswer missingParameter(const QString &name);
// A refused parameter (S02) with the reason.
CommandAnswer badParameter(const QString &text);
// A query on db with sql prepared and values bound in order; not run yet.
QSqlQuery prepared(QSqlDatabase db, const QString &sql, const QVariantList &values);
// Runs a prepared query with its bound values and turns the rows into the answer's table.
CommandAnswer table(QSqlQuery &query, const QList<AnswerTable::Column> &columns);
// The same for sql with values, prepared on db.
CommandAnswer table(QSqlDatabase db, const QString &sql, const QVariantList &values,
                    const QList<AnswerTable::Column> &columns);
} // namespace CommandAnswers

// The article a request names, as a condition on the article table "a": the article of the
// storage receipt LzrIdnr > 0, else the articles of the EAN Ean, else the article whose number
// or EAN is ArtNr. Appends " AND ..." to sql and its values; false (nothing appended) when the
// request names none.
bool appendArticleCondition(const CommandParams &params, QString &sql, QVariantList &values);

struct CommandContext
{
    const QString &command;
    const CommandParams &params;
    const CommandCaller &caller;
    QSqlDatabase db;
};

using CommandHandler = std::function<CommandAnswer(CommandContext &)>;

struct CommandSpec
{
    QString name;
    CommandAccess access = CommandAccess::User;
    CommandHandler handler;
};

// Error codes of the server's own answers.
namespace ServerError {
inline const QString TokenInvalid = QStringLiteral("T01");   // signature, expiry, type or GUID
inline const QString TokenRefused = QStringLiteral("T02");   // internal token on a user command
inline const QString UserRefused = QStringLiteral("T03");    // unknown or locked user, client not allowed
inline const QString UnknownCommand = QStringLiteral("S01");
inline const QString BadParameter = QStringLiteral("S02");   // a refused or missing parameter
inline const QString Database = QStringLiteral("S03");
inline const QString LoginRefused = QStringLiteral("L01");
} // namespace ServerError

// The commands the server knows, by exact name.
class CommandRegistry
{
public:
    void add(CommandSpec spec);
    const CommandSpec *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, CommandSpec> m_commands;
};

// Every command the server answers. Each area registers its own table of commands here.
void registerServerCommands(CommandRegistry &registry);
void registerCoreCommands(CommandRegistry &registry);
void registerMasterDataCommands(CommandRegistry &registry);
void registerPrintCommands(CommandRegistry &registry);
void registerDocumentCommands(CommandRegistry &registry);
void registerStockCommands(CommandRegistry &registry);
void registerDvwCommands(CommandRegistry &registry);
