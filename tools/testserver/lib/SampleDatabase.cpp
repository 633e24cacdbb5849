#include "SampleDatabase.h"

#include "SampleFiles.h"

#include <QFile>
#include <QPasswordDigestor>
#include <QSqlError>
#include <QSqlQuery>

#include <openssl/crypto.h>

namespace SampleDatabase {

namespace {
constexpr int PasswordRounds = 20000;
}

QString defaultSqlFile()
{
    return QStringLiteral(VAQ_TESTSERVER_DATA_DIR "/sample.sql");
}

QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!inQuote && c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n')
                ++i;
            current += u'\n';
            continue;
        }
        if (c == u'\'')
            inQuote = !inQuote;
        if (!inQuote && c == u';') {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool create(const QString &connectionName, const QString &sqlFile, QString *error)
{
    QFile file(sqlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1").arg(sqlFile);
        return false;
    }
    const QString script = QString::fromUtf8(file.readAll());

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    db.transaction();
    for (const QString &statement : splitStatements(script)) {
        if (!query.exec(statement)) {
            *error = QStringLiteral("%1\n%2").arg(statement.left(200), query.lastError().text());
            db.rollback();
            return false;
        }
    }

    QList<QPair<int, QString>> files;
    query.exec(QStringLiteral("SELECT dv_id, dv_file FROM dokument WHERE dv_blob IS NULL"));
    while (query.next())
        files.append({query.value(0).toInt(), query.value(1).toString()});
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE dokument SET dv_blob = ? WHERE dv_id = ?"));
    for (const auto &[id, name] : files) {
        update.addBindValue(SampleFiles::forFileName(name));
        update.addBindValue(id);
        if (!update.exec()) {
            *error = update.lastError().text();
            db.rollback();
            return false;
        }
    }
    db.commit();
    return true;
}

QString passwordHash(const QString &password, const QString &saltHex)
{
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                  QByteArray::fromHex(saltHex.toLatin1()),
                                                                  PasswordRounds, 32)
                                   .toHex());
}

bool checkPassword(const QString &password, const QString &saltHex, const QString &hashHex)
{
    const QByteArray computed = passwordHash(password, saltHex).toLatin1();
    const QByteArray stored = hashHex.toLower().toLatin1();
    return computed.size() == stored.size() && CRYPTO_memcmp(computed.constData(), stored.constData(), computed.size()) == 0;
}

} // namespace SampleDatabase
