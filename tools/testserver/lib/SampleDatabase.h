#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The server's SQLite database, created fresh in memory from the sample-data file.
namespace SampleDatabase {

// The sample-data file in the source tree.
QString defaultSqlFile();

// Splits a script into statements: a statement ends with ";" outside quotes and comments.
QStringList splitStatements(const QString &script);

// Opens an in-memory database under connectionName, runs the script, and fills the
// document files' contents (dokument.dv_blob) from their names. False with the failing
// statement and the driver's message in error.
bool create(const QString &connectionName, const QString &sqlFile, QString *error);

// Password hashes as the sample data stores them (PBKDF2-SHA256, hex).
QString passwordHash(const QString &password, const QString &saltHex);
bool checkPassword(const QString &password, const QString &saltHex, const QString &hashHex);

} // namespace SampleDatabase
