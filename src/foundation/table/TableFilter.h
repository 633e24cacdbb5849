#pragma once

#include "TableTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A compiled text filter such as "dap_fertig <> 'J'" or
// "(a = 1 OR b IS NULL) AND NOT c >= 2.5".
//
// Operands: field names (also in [brackets]), 'text' ('' for a quote), numbers, NULL,
// TRUE, FALSE. Operators: = <> != < > <= >=, IS [NOT] NULL, AND, OR, NOT, parentheses.
// A literal compared with a field is read as a value of the field's type.
// NULL is a value of its own: a NULL cell equals only NULL, differs from every other
// value (so "f <> 'J'" keeps NULL and empty cells) and is neither below nor above anything.
// Without NoPartialCompare a text literal ending in '*' compares as a prefix (= and <>).
class TableFilterExpression
{
public:
    struct Node;

    // Throws TableError naming the position when the text does not parse or names an
    // unknown field.
    static std::shared_ptr<const TableFilterExpression>
    compile(const QString &text, const QList<FieldDef> &columns, FilterOptions options);

    ~TableFilterExpression();
    bool matches(const std::vector<QVariant> &values) const;
    QString text() const { return m_text; }

private:
    TableFilterExpression() = default;
    QString m_text;
    std::unique_ptr<Node> m_root;
};
