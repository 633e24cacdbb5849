#pragma once

#include "ServerCommand.h"

#include <QList>
#include <QString>

// A small generic table for tests of change-log saves, with one command per kind of change:
//   "TestRowInsert"  tr_id (optional), tr_name, tr_menge, tr_datum, tr_aktiv -> value tr_id
//   "TestRowUpdate"  tr_id and the other columns                              -> value tr_id
//   "TestRowDelete"  tr_id
// Empty texts are stored as NULL; a row that does not exist is an error (S02). Parameters
// beyond the columns are accepted and only logged. The table is created on first use.
namespace TestRowCommands {

// CREATE TABLE IF NOT EXISTS testrow (tr_id, tr_name, tr_menge, tr_datum, tr_aktiv)
QString createTableSql();
QList<CommandSpec> commands();

} // namespace TestRowCommands
