#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The columns that client SQL fragments may name, and the SQL the server puts in their place.
class RestrictionSchema
{
public:
    enum class Type { Integer, Float, Text, Date };

    struct Column
    {
        QString name; // as registered, e.g. "lo.lo_idnr"
        QString sql;  // server-side expression
        Type type = Type::Text;
    };

    // name: an identifier, optionally qualified ("lo.lo_idnr"); matched ignoring case.
    // sql: the trusted expression to emit; the name itself when empty.
    RestrictionSchema &addColumn(const QString &name, Type type, const QString &sql = QString());
    // The columns a full-text condition over table searches (trusted expressions).
    RestrictionSchema &addFullTextTable(const QString &table, const QStringList &sqlColumns);

    const Column *column(const QString &name) const;
    const QStringList *fullTextColumns(const QString &table) const;

private:
    QHash<QString, Column> m_columns;
    QHash<QString, QStringList> m_fullText;
};

// SQL text with positional placeholders ("?") and the values to bind, in order.
struct SqlFragment
{
    QString sql;
    QVariantList values;
    QStringList names;                     // result column names of a field list
    QList<RestrictionSchema::Type> types;  // their columns' types, in the same order
};

// Parses the SQL fragments clients send (conditions, sort orders, field lists) against a
// whitelist of forms and the schema's columns. The result never contains client text except
// through bound values: columns become the schema's expressions, literals become placeholders.
//
// Conditions:
//   condition := or { }      or := and { OR and }      and := not { AND not }
//   not       := NOT not | "(" or ")" | contains | column predicate
//   predicate := op literal | IS [NOT] NULL | [NOT] LIKE 'text' | [NOT] IN "(" literal { "," literal } ")"
//   op        := = | <> | != | < | <= | > | >=
//   contains  := CONTAINS "(" table ".*" "," 'pattern' ")"     ("*" in the pattern is a wildcard)
//   literal   := integer | decimal with "." | 'text' with '' for a quote
// Literals must fit the column: integers for Integer, numbers for Float, text for Text,
// 'yyyy-mm-dd' for Date. Keywords ignore case.
// Sort order: column [ASC | DESC] { "," ... }, where column may also be a name of the field list.
// Field list: column [AS name] { "," ... }.
// An empty or blank text gives an empty fragment. Anything else is refused with an error text.
class RestrictionParser
{
public:
    explicit RestrictionParser(RestrictionSchema schema);

    bool parseRestriction(const QString &text, SqlFragment *out, QString *error) const;
    // Parses a restriction and, when it is not empty, appends " AND (condition)" to sql and
    // its values to values; false (nothing appended) with the error.
    bool appendRestriction(const QString &text, QString &sql, QVariantList &values, QString *error) const;
    bool parseOrderBy(const QString &text, SqlFragment *out, QString *error,
                      const QStringList &fieldNames = QStringList()) const;
    bool parseFieldList(const QString &text, SqlFragment *out, QString *error) const;

    // Bound on nested parentheses and NOT.
    static constexpr int MaxDepth = 32;

private:
    RestrictionSchema m_schema;
};
