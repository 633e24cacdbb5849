/*
 * Finds the token signing key, first in the environment and then in an ini file, and throws when
 * neither holds one. The ini file is read line by line on each call and nothing is cached. Its
 * default path is derived from the running executable.
 */
#include "appserver/TvaqJwtKey.h"

#include "types/EvaqFehler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

QString vaqReadIniValue(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            // "[ allgemein ]" matches "Allgemein". A header without a closing bracket ends the
            // current section.
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first "=" separates key and value, so "JwtKey=ab==" yields "ab==". The first
        // matching line wins, even if its value is empty.
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString vaqDefaultIniPath()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    QString name = exe.fileName();
    // Only the last extension goes: "app.test.exe" becomes "app.test.ini".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return exe.absolutePath() + u'/' + name + QStringLiteral(".ini");
}

QByteArray vaqJwtKeyFromConfig(const QString &iniPath)
{
    const QByteArray fromEnvironment = qgetenv(VaqJwtKeyEnvironment);
    // The bytes are used unchanged, blanks included, whereas an ini value is trimmed.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromIni = vaqReadIniValue(iniPath, QStringLiteral("Allgemein"), QStringLiteral("JwtKey"));
    if (!fromIni.isEmpty())
        return fromIni.toUtf8();
    throw EvaqConfigFehler(
        QStringLiteral("Kein Schlüssel für die Token-Signatur: Abschnitt \"Allgemein\", Schlüssel \"JwtKey\" "
                       "in \"%1\" oder Umgebungsvariable %2 setzen")
            .arg(QDir::toNativeSeparators(iniPath), QString::fromLatin1(VaqJwtKeyEnvironment)));
}
