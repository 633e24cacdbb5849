#include "TableFilter.h"

#include <QHash>

namespace {

enum class Tok { End, Ident, Text, Number, LParen, RParen, Op };

struct Token
{
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

} // namespace

struct TableFilterExpression::Node
{
    enum class Kind { And, Or, Not, Compare, IsNull, BoolField };
    Kind kind = Kind::Compare;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;

    // Compare / IsNull / BoolField operands: a column (>= 0) or a literal.
    int leftColumn = -1;
    QVariant leftValue;
    int rightColumn = -1;
    QVariant rightValue;
    FieldType type = FieldType::String;
    CmpOp op = CmpOp::Eq;
    bool negate = false;
    bool caseInsensitive = false;
    bool prefix = false;

    bool eval(const std::vector<QVariant> &values) const;
};

bool TableFilterExpression::Node::eval(const std::vector<QVariant> &values) const
{
    switch (kind) {
    case Kind::And:
        return left->eval(values) && right->eval(values);
    case Kind::Or:
        return left->eval(values) || right->eval(values);
    case Kind::Not:
        return !left->eval(values);
    case Kind::IsNull: {
        const QVariant &v = leftColumn >= 0 ? values[size_t(leftColumn)] : leftValue;
        return negate ? v.isValid() : !v.isValid();
    }
    case Kind::BoolField: {
        const QVariant &v = values[size_t(leftColumn)];
        return v.isValid() && v.toBool();
    }
    case Kind::Compare:
        break;
    }
    const QVariant &a = leftColumn >= 0 ? values[size_t(leftColumn)] : leftValue;
    QVariant b = rightColumn >= 0 ? values[size_t(rightColumn)] : rightValue;
    if (rightColumn >= 0 && leftColumn >= 0 && b.isValid()) {
        try {
            b = TableTypes::convert(b, type);
        } catch (const TableError &) {
            return op == CmpOp::Ne;
        }
    }
    if (!a.isValid() || !b.isValid()) {
        const bool bothNull = !a.isValid() && !b.isValid();
        if (op == CmpOp::Eq)
            return bothNull;
        if (op == CmpOp::Ne)
            return !bothNull;
        return false;
    }
    if (prefix) {
        const bool starts = a.toString().startsWith(
            b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return op == CmpOp::Eq ? starts : !starts;
    }
    const int c = TableTypes::compare(a, b, type, caseInsensitive);
    switch (op) {
    case CmpOp::Eq:
        return c == 0;
    case CmpOp::Ne:
        return c != 0;
    case CmpOp::Lt:
        return c < 0;
    case CmpOp::Gt:
        return c > 0;
    case CmpOp::Le:
        return c <= 0;
    case CmpOp::Ge:
        return c >= 0;
    }
    return false;
}

namespace {

class Parser
{
public:
    Parser(const QString &text, const QList<FieldDef> &columns, FilterOptions options)
        : m_text(text)
        , m_columns(columns)
        , m_options(options)
    {
        for (int i = 0; i < columns.size(); ++i)
            m_index.insert(columns.at(i).name.toLower(), i);
        tokenize();
    }

    std::unique_ptr<TableFilterExpression::Node> parse()
    {
        auto node = parseOr();
        if (peek().kind != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(peek().text), peek().pos);
        return node;
    }

private:
    using Node = TableFilterExpression::Node;

    [[noreturn]] void fail(const QString &what, int pos) const
    {
        throw TableError(QStringLiteral("Filter \"%1\": %2 at position %3")
                             .arg(m_text, what)
                             .arg(pos + 1));
    }

    void tokenize()
    {
        const QString &s = m_text;
        int i = 0;
        const int n = int(s.size());
        while (i < n) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
                t.kind = c == QLatin1Char('(') ? Tok::LParen : Tok::RParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('\'')) {
                QString value;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (s.at(i) == QLatin1Char('\'')) {
                        if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    value += s.at(i++);
                }
                if (!closed)
                    fail(QStringLiteral("unterminated text"), t.pos);
                t.kind = Tok::Text;
                t.text = value;
            } else if (c == QLatin1Char('[')) {
                const int close = int(s.indexOf(QLatin1Char(']'), i + 1));
                if (close < 0)
                    fail(QStringLiteral("unterminated field name"), t.pos);
                t.kind = Tok::Ident;
                t.text = s.mid(i + 1, close - i - 1).trimmed();
                i = close + 1;
            } else if (c.isDigit()
                       || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n
                           && (s.at(i + 1).isDigit() || s.at(i + 1) == QLatin1Char('.'))
                           && lastAllowsOperand())) {
                int j = i + 1;
                while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                    ++j;
                if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                        ++k;
                    if (k < n && s.at(k).isDigit()) {
                        j = k;
                        while (j < n && s.at(j).isDigit())
                            ++j;
                    }
                }
                t.kind = Tok::Number;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')
                                 || s.at(j) == QLatin1Char('.')))
                    ++j;
                t.kind = Tok::Ident;
                t.text = s.mid(i, j - i);
                i = j;
            } else {
                static const char *const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
                bool found = false;
                for (const char *op : ops) {
                    const QLatin1String o(op);
                    if (QStringView(s).mid(i).startsWith(o)) {
                        t.kind = Tok::Op;
                        t.text = o;
                        i += int(o.size());
                        found = true;
                        break;
                    }
                }
                if (!found)
                    fail(QStringLiteral("unexpected character '%1'").arg(c), i);
            }
            m_tokens.push_back(t);
        }
        Token end;
        end.pos = n;
        m_tokens.push_back(end);
    }

    bool lastAllowsOperand() const
    {
        if (m_tokens.empty())
            return true;
        const Token &t = m_tokens.back();
        return t.kind == Tok::Op || t.kind == Tok::LParen
            || (t.kind == Tok::Ident && isKeyword(t, "AND"))
            || (t.kind == Tok::Ident && isKeyword(t, "OR"))
            || (t.kind == Tok::Ident && isKeyword(t, "NOT"));
    }

    static bool isKeyword(const Token &t, const char *word)
    {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    const Token &peek() const { return m_tokens[m_pos]; }
    const Token &take() { return m_tokens[m_pos++]; }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword(peek(), "OR")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Or;
            node->left = std::move(left);
            node->right = parseAnd();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword(peek(), "AND")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::And;
            node->left = std::move(left);
            node->right = parseNot();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword(peek(), "NOT")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Not;
            node->left = parseNot();
            return node;
        }
        return parsePrimary();
    }

    struct Operand
    {
        int column = -1;
        QVariant value; // literal; invalid = NULL
        bool isText = false;
        bool isNull = false;
    };

    Operand parseOperand()
    {
        const Token t = take();
        Operand o;
        switch (t.kind) {
        case Tok::Text:
            o.value = t.text;
            o.isText = true;
            return o;
        case Tok::Number: {
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(t.text), t.pos);
            o.value = d;
            return o;
        }
        case Tok::Ident: {
            if (isKeyword(t, "NULL")) {
                o.isNull = true;
                return o;
            }
            if (isKeyword(t, "TRUE") || isKeyword(t, "FALSE")) {
                o.value = isKeyword(t, "TRUE");
                return o;
            }
            if (isKeyword(t, "AND") || isKeyword(t, "OR") || isKeyword(t, "NOT")
                || isKeyword(t, "IS"))
                fail(QStringLiteral("unexpected '%1'").arg(t.text), t.pos);
            const auto it = m_index.constFind(t.text.toLower());
            if (it == m_index.constEnd())
                fail(QStringLiteral("unknown field '%1'").arg(t.text), t.pos);
            o.column = it.value();
            return o;
        }
        case Tok::End:
            fail(QStringLiteral("operand expected"), t.pos);
        default:
            fail(QStringLiteral("unexpected '%1'").arg(t.text), t.pos);
        }
    }

    QVariant literalFor(const Operand &lit, FieldType type, int pos) const
    {
        try {
            return TableTypes::convert(lit.value, type);
        } catch (const TableError &) {
            fail(QStringLiteral("'%1' does not fit a %2 field")
                     .arg(lit.value.toString(), TableTypes::fieldTypeName(type)),
                 pos);
        }
    }

    std::unique_ptr<Node> parsePrimary()
    {
        if (peek().kind == Tok::LParen) {
            take();
            auto node = parseOr();
            if (peek().kind != Tok::RParen)
                fail(QStringLiteral("')' expected"), peek().pos);
            take();
            return node;
        }
        int leftPos = peek().pos;
        Operand left = parseOperand();

        if (isKeyword(peek(), "IS")) {
            take();
            bool negate = false;
            if (isKeyword(peek(), "NOT")) {
                take();
                negate = true;
            }
            if (!isKeyword(peek(), "NULL"))
                fail(QStringLiteral("NULL expected"), peek().pos);
            take();
            return makeIsNull(left, negate);
        }
        if (peek().kind != Tok::Op) {
            if (left.column >= 0 && m_columns.at(left.column).type == FieldType::Boolean) {
                auto node = std::make_unique<Node>();
                node->kind = Node::Kind::BoolField;
                node->leftColumn = left.column;
                return node;
            }
            fail(QStringLiteral("comparison expected"), peek().pos);
        }
        const Token opTok = take();
        CmpOp op = CmpOp::Eq;
        if (opTok.text == QLatin1String("<>") || opTok.text == QLatin1String("!="))
            op = CmpOp::Ne;
        else if (opTok.text == QLatin1String("<"))
            op = CmpOp::Lt;
        else if (opTok.text == QLatin1String(">"))
            op = CmpOp::Gt;
        else if (opTok.text == QLatin1String("<="))
            op = CmpOp::Le;
        else if (opTok.text == QLatin1String(">="))
            op = CmpOp::Ge;
        int rightPos = peek().pos;
        Operand right = parseOperand();

        if (left.isNull || right.isNull) {
            if (op != CmpOp::Eq && op != CmpOp::Ne)
                fail(QStringLiteral("NULL only compares with = or <>"), opTok.pos);
            if (left.isNull && right.isNull) {
                Operand none;
                return makeIsNull(none, op == CmpOp::Ne);
            }
            return makeIsNull(left.isNull ? right : left, op == CmpOp::Ne);
        }
        // Keep the field on the left when there is one.
        if (left.column < 0 && right.column >= 0) {
            std::swap(left, right);
            std::swap(leftPos, rightPos);
            switch (op) {
            case CmpOp::Lt: op = CmpOp::Gt; break;
            case CmpOp::Gt: op = CmpOp::Lt; break;
            case CmpOp::Le: op = CmpOp::Ge; break;
            case CmpOp::Ge: op = CmpOp::Le; break;
            default: break;
            }
        }
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Compare;
        node->op = op;
        node->caseInsensitive = m_options.testFlag(FilterOption::CaseInsensitive);
        if (left.column >= 0) {
            const FieldType type = m_columns.at(left.column).type;
            node->type = type;
            node->leftColumn = left.column;
            if (right.column >= 0) {
                node->rightColumn = right.column;
            } else {
                QVariant lit = right.value;
                if (right.isText && TableTypes::isStringType(type)
                    && !m_options.testFlag(FilterOption::NoPartialCompare)
                    && (op == CmpOp::Eq || op == CmpOp::Ne) && lit.toString().endsWith(QLatin1Char('*'))) {
                    QString p = lit.toString();
                    p.chop(1);
                    node->prefix = true;
                    lit = p;
                }
                node->rightValue = node->prefix ? lit : literalFor(right, type, rightPos);
            }
        } else {
            node->type = (left.isText && right.isText) ? FieldType::String : FieldType::Float;
            node->leftValue = left.isText && node->type == FieldType::Float
                ? literalFor(left, FieldType::Float, leftPos) : left.value;
            node->rightValue = right.isText && node->type == FieldType::Float
                ? literalFor(right, FieldType::Float, rightPos) : right.value;
        }
        return node;
    }

    std::unique_ptr<Node> makeIsNull(const Operand &operand, bool negate)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::IsNull;
        node->leftColumn = operand.column;
        node->leftValue = operand.value;
        node->negate = negate;
        return node;
    }

    QString m_text;
    const QList<FieldDef> &m_columns;
    FilterOptions m_options;
    QHash<QString, int> m_index;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

TableFilterExpression::~TableFilterExpression() = default;

std::shared_ptr<const TableFilterExpression>
TableFilterExpression::compile(const QString &text, const QList<FieldDef> &columns,
                               FilterOptions options)
{
    Parser parser(text, columns, options);
    std::shared_ptr<TableFilterExpression> result(new TableFilterExpression());
    result->m_text = text;
    result->m_root = parser.parse();
    return result;
}

bool TableFilterExpression::matches(const std::vector<QVariant> &values) const
{
    return m_root->eval(values);
}
