#pragma once

#include "Table.h"

// Makes field reads (and calculated-field writes) go to one row for a while.
class Table::EvalScope
{
public:
    EvalScope(const Table *table, const std::vector<QVariant> *values,
              std::vector<QVariant> *calc = nullptr)
        : m_table(const_cast<Table *>(table))
        , m_oldEval(table->m_evalValues)
        , m_oldCalc(table->m_calcValues)
    {
        m_table->m_evalValues = values;
        m_table->m_calcValues = calc;
    }
    ~EvalScope()
    {
        m_table->m_evalValues = m_oldEval;
        m_table->m_calcValues = m_oldCalc;
    }
    EvalScope(const EvalScope &) = delete;
    EvalScope &operator=(const EvalScope &) = delete;

private:
    Table *m_table;
    const std::vector<QVariant> *m_oldEval;
    std::vector<QVariant> *m_oldCalc;
};
