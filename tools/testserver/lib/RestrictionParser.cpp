#include "RestrictionParser.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

bool isIdentifier(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(text).hasMatch();
}

bool isKeyword(const QString &word)
{
    static const QStringList keywords{QStringLiteral("AND"),  QStringLiteral("OR"),       QStringLiteral("NOT"),
                                      QStringLiteral("IS"),   QStringLiteral("NULL"),     QStringLiteral("LIKE"),
                                      QStringLiteral("IN"),   QStringLiteral("CONTAINS"), QStringLiteral("ASC"),
                                      QStringLiteral("DESC"), QStringLiteral("AS")};
    return keywords.contains(word, Qt::CaseInsensitive);
}

struct Token
{
    enum Kind { End, Ident, Integer, Decimal, String, Op, LParen, RParen, Comma, Dot, Star, Minus };
    Kind kind = End;
    QString text; // identifier, string value (quotes resolved) or operator
    qint64 integer = 0;
    double decimal = 0;
    qsizetype pos = 0;
};

// Splits a fragment into tokens; refuses every character outside the known forms.
bool tokenize(const QString &s, std::vector<Token> &tokens, QString &error)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isIdentStart = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (isIdentStart(c)) {
            qsizetype j = i + 1;
            while (j < n && (isIdentStart(s.at(j)) || isDigit(s.at(j))))
                ++j;
            t.kind = Token::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isDigit(c)) {
            qsizetype j = i;
            while (j < n && isDigit(s.at(j)))
                ++j;
            bool decimal = false;
            if (j + 1 < n && s.at(j) == u'.' && isDigit(s.at(j + 1))) {
                decimal = true;
                j += 1;
                while (j < n && isDigit(s.at(j)))
                    ++j;
            }
            if (j < n && (isIdentStart(s.at(j)) || s.at(j) == u'.')) {
                error = QStringLiteral("ungültige Zahl an Position %1").arg(i + 1);
                return false;
            }
            const QString digits = s.mid(i, j - i);
            bool ok = false;
            if (decimal) {
                t.kind = Token::Decimal;
                t.decimal = digits.toDouble(&ok);
            } else {
                t.kind = Token::Integer;
                t.integer = digits.toLongLong(&ok);
            }
            if (!ok || digits.size() > 30) {
                error = QStringLiteral("ungültige Zahl an Position %1").arg(i + 1);
                return false;
            }
            i = j;
        } else if (c == u'\'') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == u'\'') {
                    if (j + 1 < n && s.at(j + 1) == u'\'') {
                        value += u'\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += s.at(j++);
            }
            if (!closed) {
                error = QStringLiteral("nicht abgeschlossene Zeichenkette an Position %1").arg(i + 1);
                return false;
            }
            t.kind = Token::String;
            t.text = value;
            i = j;
        } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            QString op(c);
            if (i + 1 < n && (s.at(i + 1) == u'=' || (c == u'<' && s.at(i + 1) == u'>')))
                op += s.at(i + 1);
            if (op == QStringLiteral("!")) {
                error = QStringLiteral("unerwartetes Zeichen \"!\" an Position %1").arg(i + 1);
                return false;
            }
            t.kind = Token::Op;
            t.text = op == QStringLiteral("!=") ? QStringLiteral("<>") : op;
            i += op.size();
        } else {
            switch (c.unicode()) {
            case u'(': t.kind = Token::LParen; break;
            case u')': t.kind = Token::RParen; break;
            case u',': t.kind = Token::Comma; break;
            case u'.': t.kind = Token::Dot; break;
            case u'*': t.kind = Token::Star; break;
            case u'-': t.kind = Token::Minus; break;
            default:
                error = QStringLiteral("unerwartetes Zeichen \"%1\" an Position %2").arg(c).arg(i + 1);
                return false;
            }
            ++i;
        }
        tokens.push_back(t);
    }
    Token end;
    end.pos = n;
    tokens.push_back(end);
    return true;
}

class Parser
{
public:
    Parser(const RestrictionSchema &schema, std::vector<Token> tokens, SqlFragment &out)
        : m_schema(schema)
        , m_tokens(std::move(tokens))
        , m_out(out)
    {
    }

    QString error;

    bool condition()
    {
        QString sql;
        if (!orExpr(sql, 0))
            return false;
        if (peek().kind != Token::End)
            return fail(QStringLiteral("Ende des Ausdrucks erwartet"));
        m_out.sql = sql;
        return true;
    }

    bool orderBy(const QStringList &fieldNames)
    {
        QStringList items;
        do {
            QString name;
            if (!qualifiedName(name))
                return false;
            QString sql;
            if (const RestrictionSchema::Column *col = m_schema.column(name)) {
                sql = col->sql;
            } else {
                const auto match = std::find_if(fieldNames.begin(), fieldNames.end(), [&](const QString &f) {
                    return f.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (match == fieldNames.end())
                    return fail(QStringLiteral("unbekannte Spalte \"%1\"").arg(name));
                sql = quoted(*match);
            }
            if (keyword("DESC"))
                sql += QStringLiteral(" DESC");
            else {
                keyword("ASC");
                sql += QStringLiteral(" ASC");
            }
            items << sql;
        } while (accept(Token::Comma));
        if (peek().kind != Token::End)
            return fail(QStringLiteral("\",\" oder Ende erwartet"));
        m_out.sql = items.join(QStringLiteral(", "));
        return true;
    }

    bool fieldList()
    {
        QStringList items;
        do {
            QString name;
            if (!qualifiedName(name))
                return false;
            const RestrictionSchema::Column *col = m_schema.column(name);
            if (!col)
                return fail(QStringLiteral("unbekannte Spalte \"%1\"").arg(name));
            QString alias = col->name.section(u'.', -1);
            if (keyword("AS")) {
                if (peek().kind != Token::Ident || isKeyword(peek().text))
                    return fail(QStringLiteral("Name nach AS erwartet"));
                alias = next().text;
            }
            for (const QString &existing : std::as_const(m_out.names))
                if (existing.compare(alias, Qt::CaseInsensitive) == 0)
                    return fail(QStringLiteral("Spaltenname \"%1\" doppelt").arg(alias));
            m_out.names << alias;
            m_out.types << col->type;
            items << col->sql + QStringLiteral(" AS ") + quoted(alias);
        } while (accept(Token::Comma));
        if (peek().kind != Token::End)
            return fail(QStringLiteral("\",\" oder Ende erwartet"));
        m_out.sql = items.join(QStringLiteral(", "));
        return true;
    }

private:
    static QString quoted(const QString &identifier) { return u'"' + identifier + u'"'; }

    const Token &peek(int ahead = 0) const
    {
        const size_t index = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[index];
    }
    const Token &next()
    {
        const Token &t = peek();
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return t;
    }
    bool accept(Token::Kind kind)
    {
        if (peek().kind != kind)
            return false;
        next();
        return true;
    }
    bool keyword(const char *word)
    {
        if (peek().kind != Token::Ident || peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        next();
        return true;
    }
    bool fail(const QString &text)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1 an Position %2").arg(text).arg(peek().pos + 1);
        return false;
    }

    bool qualifiedName(QString &name)
    {
        if (peek().kind != Token::Ident || isKeyword(peek().text))
            return fail(QStringLiteral("Spaltenname erwartet"));
        name = next().text;
        if (peek().kind == Token::Dot && peek(1).kind == Token::Ident) {
            next();
            name += u'.' + next().text;
        }
        return true;
    }

    bool orExpr(QString &sql, int depth)
    {
        if (!andExpr(sql, depth))
            return false;
        while (keyword("OR")) {
            QString right;
            if (!andExpr(right, depth))
                return false;
            sql += QStringLiteral(" OR ") + right;
        }
        return true;
    }

    bool andExpr(QString &sql, int depth)
    {
        if (!notExpr(sql, depth))
            return false;
        while (keyword("AND")) {
            QString right;
            if (!notExpr(right, depth))
                return false;
            sql += QStringLiteral(" AND ") + right;
        }
        return true;
    }

    bool notExpr(QString &sql, int depth)
    {
        if (depth >= RestrictionParser::MaxDepth)
            return fail(QStringLiteral("zu tief verschachtelt"));
        if (keyword("NOT")) {
            QString inner;
            if (!notExpr(inner, depth + 1))
                return false;
            sql = QStringLiteral("NOT (") + inner + u')';
            return true;
        }
        if (accept(Token::LParen)) {
            QString inner;
            if (!orExpr(inner, depth + 1))
                return false;
            if (!accept(Token::RParen))
                return fail(QStringLiteral("\")\" erwartet"));
            sql = u'(' + inner + u')';
            return true;
        }
        if (peek().kind == Token::Ident && peek().text.compare(QLatin1String("CONTAINS"), Qt::CaseInsensitive) == 0)
            return contains(sql);
        return predicate(sql);
    }

    bool contains(QString &sql)
    {
        next();
        if (!accept(Token::LParen) || peek().kind != Token::Ident)
            return fail(QStringLiteral("CONTAINS(Tabelle.*, 'Muster') erwartet"));
        const QString table = next().text;
        if (!accept(Token::Dot) || !accept(Token::Star) || !accept(Token::Comma) || peek().kind != Token::String)
            return fail(QStringLiteral("CONTAINS(Tabelle.*, 'Muster') erwartet"));
        const QString pattern = next().text;
        if (!accept(Token::RParen))
            return fail(QStringLiteral("\")\" erwartet"));
        const QStringList *columns = m_schema.fullTextColumns(table);
        if (!columns || columns->isEmpty())
            return fail(QStringLiteral("keine Volltextsuche über \"%1\"").arg(table));

        QString like;
        for (const QChar c : pattern) {
            if (c == u'*')
                like += u'%';
            else if (c == u'%' || c == u'_' || c == u'\\')
                like += u'\\' + QString(c);
            else
                like += c;
        }
        QStringList parts;
        for (const QString &column : *columns) {
            parts << column + QStringLiteral(" LIKE ? ESCAPE '\\'");
            m_out.values << like;
        }
        sql = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
        return true;
    }

    bool predicate(QString &sql)
    {
        QString name;
        if (!qualifiedName(name))
            return false;
        const RestrictionSchema::Column *col = m_schema.column(name);
        if (!col)
            return fail(QStringLiteral("unbekannte Spalte \"%1\"").arg(name));

        if (peek().kind == Token::Op) {
            const QString op = next().text;
            QVariant value;
            if (!literal(*col, value))
                return false;
            m_out.values << value;
            sql = col->sql + u' ' + op + QStringLiteral(" ?");
            return true;
        }
        if (keyword("IS")) {
            const bool negated = keyword("NOT");
            if (!keyword("NULL"))
                return fail(QStringLiteral("NULL erwartet"));
            sql = col->sql + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
            return true;
        }
        const bool negated = keyword("NOT");
        if (keyword("LIKE")) {
            if (col->type != RestrictionSchema::Type::Text || peek().kind != Token::String)
                return fail(QStringLiteral("LIKE nur mit Text für die Spalte \"%1\"").arg(col->name));
            m_out.values << next().text;
            sql = col->sql + (negated ? QStringLiteral(" NOT LIKE ?") : QStringLiteral(" LIKE ?"));
            return true;
        }
        if (keyword("IN")) {
            if (!accept(Token::LParen))
                return fail(QStringLiteral("\"(\" erwartet"));
            QStringList marks;
            do {
                QVariant value;
                if (!literal(*col, value))
                    return false;
                m_out.values << value;
                marks << QStringLiteral("?");
            } while (accept(Token::Comma));
            if (!accept(Token::RParen))
                return fail(QStringLiteral("\")\" erwartet"));
            sql = col->sql + (negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + marks.join(u',')
                + u')';
            return true;
        }
        return fail(QStringLiteral("Vergleich erwartet"));
    }

    bool literal(const RestrictionSchema::Column &col, QVariant &value)
    {
        const bool negative = accept(Token::Minus);
        const Token &t = next();
        const auto mismatch = [&] {
            return fail(QStringLiteral("Wert passt nicht zur Spalte \"%1\"").arg(col.name));
        };
        switch (col.type) {
        case RestrictionSchema::Type::Integer:
            if (t.kind != Token::Integer)
                return mismatch();
            value = negative ? -t.integer : t.integer;
            return true;
        case RestrictionSchema::Type::Float:
            if (t.kind == Token::Integer)
                value = double(negative ? -t.integer : t.integer);
            else if (t.kind == Token::Decimal)
                value = negative ? -t.decimal : t.decimal;
            else
                return mismatch();
            return true;
        case RestrictionSchema::Type::Text:
            if (negative || t.kind != Token::String)
                return mismatch();
            value = t.text;
            return true;
        case RestrictionSchema::Type::Date:
            if (negative || t.kind != Token::String || t.text.size() != 10
                || !QDate::fromString(t.text, Qt::ISODate).isValid())
                return mismatch();
            value = t.text;
            return true;
        }
        return mismatch();
    }

    const RestrictionSchema &m_schema;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    SqlFragment &m_out;
};

template<typename Run>
bool parse(const RestrictionSchema &schema, const QString &text, SqlFragment *out, QString *error,
           const QString &what, Run run)
{
    SqlFragment result;
    QString problem;
    if (!text.trimmed().isEmpty()) {
        std::vector<Token> tokens;
        if (tokenize(text, tokens, problem)) {
            Parser parser(schema, std::move(tokens), result);
            if (!run(parser))
                problem = parser.error;
        }
    }
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 nicht zulässig: %2").arg(what, problem);
        return false;
    }
    if (out)
        *out = result;
    if (error)
        error->clear();
    return true;
}

} // namespace

RestrictionSchema &RestrictionSchema::addColumn(const QString &name, Type type, const QString &sql)
{
    Q_ASSERT(name.count(u'.') <= 1 && isIdentifier(name.section(u'.', 0, 0)) && isIdentifier(name.section(u'.', -1)));
    m_columns.insert(name.toLower(), Column{name, sql.isEmpty() ? name : sql, type});
    return *this;
}

RestrictionSchema &RestrictionSchema::addFullTextTable(const QString &table, const QStringList &sqlColumns)
{
    Q_ASSERT(isIdentifier(table));
    m_fullText.insert(table.toLower(), sqlColumns);
    return *this;
}

const RestrictionSchema::Column *RestrictionSchema::column(const QString &name) const
{
    const auto it = m_columns.constFind(name.toLower());
    return it == m_columns.constEnd() ? nullptr : &it.value();
}

const QStringList *RestrictionSchema::fullTextColumns(const QString &table) const
{
    const auto it = m_fullText.constFind(table.toLower());
    return it == m_fullText.constEnd() ? nullptr : &it.value();
}

RestrictionParser::RestrictionParser(RestrictionSchema schema)
    : m_schema(std::move(schema))
{
}

bool RestrictionParser::parseRestriction(const QString &text, SqlFragment *out, QString *error) const
{
    return parse(m_schema, text, out, error, QStringLiteral("Restriction"),
                 [](Parser &p) { return p.condition(); });
}

bool RestrictionParser::appendRestriction(const QString &text, QString &sql, QVariantList &values,
                                          QString *error) const
{
    SqlFragment where;
    if (!parseRestriction(text, &where, error))
        return false;
    if (!where.sql.isEmpty()) {
        sql += QStringLiteral(" AND (") + where.sql + u')';
        values += where.values;
    }
    return true;
}

bool RestrictionParser::parseOrderBy(const QString &text, SqlFragment *out, QString *error,
                                     const QStringList &fieldNames) const
{
    return parse(m_schema, text, out, error, QStringLiteral("Orderby"),
                 [&](Parser &p) { return p.orderBy(fieldNames); });
}

bool RestrictionParser::parseFieldList(const QString &text, SqlFragment *out, QString *error) const
{
    return parse(m_schema, text, out, error, QStringLiteral("Feldliste"), [](Parser &p) { return p.fieldList(); });
}
