#include "CommandTransaction.h"

#include <QSqlError>

CommandTransaction::CommandTransaction(QSqlDatabase db) : m_db(db), m_open(m_db.transaction())
{
}

CommandTransaction::~CommandTransaction()
{
    if (m_open)
        m_db.rollback();
}

std::optional<CommandAnswer> CommandTransaction::commit()
{
    if (m_open && !m_db.commit())
        return CommandAnswer::error(ServerError::Database, m_db.lastError().text());
    m_open = false;
    return std::nullopt;
}

CommandAnswer CommandTransaction::done(CommandAnswer answer)
{
    if (!answer.ok)
        return answer;
    if (auto failed = commit())
        return *failed;
    return answer;
}
