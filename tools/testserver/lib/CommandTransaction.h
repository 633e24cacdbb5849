#pragma once

#include "ServerCommand.h"

#include <QSqlDatabase>

#include <optional>

// One database transaction of a command that changes data: everything or nothing, rolled
// back unless committed.
class CommandTransaction
{
public:
    explicit CommandTransaction(QSqlDatabase db);
    ~CommandTransaction();
    CommandTransaction(const CommandTransaction &) = delete;
    CommandTransaction &operator=(const CommandTransaction &) = delete;

    // Commits; the error answer when the commit fails.
    std::optional<CommandAnswer> commit();
    // Commits when the answer is a success (a failed commit turns it into an error); an error
    // answer rolls back.
    CommandAnswer done(CommandAnswer answer);

private:
    QSqlDatabase m_db;
    bool m_open;
};
