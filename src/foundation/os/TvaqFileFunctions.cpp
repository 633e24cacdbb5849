/*
 * Hands out names in a private temporary folder of the user and lets only documents from that
 * folder reach the desktop opener. vaqTempFolder creates and checks the folder on each call; the
 * name builders put its result in front, and vaqMayShellOpen compares against it before
 * FileShellOpen passes a file on. One mutex guards the folder setting and the opener, and
 * vaqTempFolder takes it itself, so it must not be called with the mutex held. The version query
 * stands apart and answers for the running executable only.
 */
#include "TvaqFileFunctions.h"

#include "VaqPlatform.h"
#include "log/VaqLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#ifndef VAQ_VERSION_BUILD
#define VAQ_VERSION_BUILD
#endif
#define VAQ_STR2(x) #x
// The extra level expands the argument before it is turned into text: a build number defined as 7
// gives "7", not the macro's name, and an empty one gives "".
#define VAQ_STR(x) VAQ_STR2(x)

namespace {

QMutex s_mutex;
QString s_tempFolder;
std::shared_ptr<IvaqShellOpener> s_opener;

// Document types the screens show.
const QStringList cShellOpenTypes = {
    QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
    QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("tif"),
    QStringLiteral("tiff"),
};

const int cCreateAttempts = 100;

// Covers control characters and what Windows bars from file names, on every platform, so a name is
// cut down the same way everywhere.
bool isForbiddenChar(QChar c)
{
    return c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
        || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<')
        || c == QLatin1Char('>') || c == QLatin1Char('|');
}

QString replaceForbidden(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (isForbiddenChar(c))
            c = QLatin1Char('_');
    return result;
}

QString versionPart(const char *text)
{
    const QString part = QString::fromLatin1(text).trimmed();
    return part.isEmpty() ? QStringLiteral("0") : part;
}

// Creates "tmp<hex>.tmp" exclusively in folder; returns its file name.
QString createTmpFile(const QString &folder)
{
    for (int attempt = 0; attempt < cCreateAttempts; ++attempt) {
        const QString hex = QString::number(QRandomGenerator::system()->generate(), 16).toUpper();
        // Padding keeps the length fixed: 0x1A2B becomes "tmp00001A2B.tmp".
        const QString name = QStringLiteral("tmp") + hex.rightJustified(8, QLatin1Char('0')) + QStringLiteral(".tmp");
        QFile file(folder + name);
        // NewOnly makes the open fail when the name is taken, so an existing file is never reused
        // or truncated.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.close();
            return name;
        }
        // A taken name just leads to the next attempt. A dangling link counts as taken too,
        // although exists() reports false for it. Any other failure, such as a missing write
        // permission, would repeat, so it is raised at once.
        if (!QFileInfo::exists(file.fileName()) && !QFileInfo(file.fileName()).isSymLink())
            throw EInOutError(file.errorString().toStdString());
    }
    throw EInOutError("No unique temporary file name left");
}

} // namespace

QString TvaqFileFunctions::vaqTempFolder()
{
    QMutexLocker lock(&s_mutex);
    QString folder = s_tempFolder;
    if (folder.isEmpty()) {
#ifdef Q_OS_WIN
        const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
        // The runtime folder belongs to the user alone, unlike /tmp.
        const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
        if (base.isEmpty())
            throw EInOutError("No temporary folder");
        folder = base + QStringLiteral("/vaqTarn");
    }
    const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFileInfo info(folder);
    // exists() follows links and is false for a dangling one; the extra test keeps such a link out
    // of the creation step and leaves it to the privacy check below.
    if (!info.exists() && !info.isSymLink()) {
        QDir parent = info.absoluteDir();
        if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
            throw EInOutError(QStringLiteral("Cannot create %1").arg(parent.absolutePath()).toStdString());
        // Another process may create the folder between the test and mkdir. That is accepted if a
        // folder is there now, and the privacy check still decides about it.
        if (!parent.mkdir(info.fileName(), ownerOnly) && !QFileInfo(folder).isDir())
            throw EInOutError(QStringLiteral("Cannot create %1").arg(folder).toStdString());
    }
    if (!vaqFolderIsPrivate(folder)) {
        // Ours but too open (an older run): close it; anything else stays refused.
        if (!QFileInfo(folder).isSymLink())
            QFile::setPermissions(folder, ownerOnly);
        // Checked again because the result of setPermissions is not looked at.
        if (!vaqFolderIsPrivate(folder))
            throw EInOutError(QStringLiteral("Temporary folder is not private: %1").arg(folder).toStdString());
    }
    // Links are resolved so that vaqMayShellOpen can compare plain text; the trailing "/" lets
    // callers append a name directly.
    return QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
}

void TvaqFileFunctions::setTempFolder(const QString &folder)
{
    QMutexLocker lock(&s_mutex);
    s_tempFolder = folder;
}

QString TvaqFileFunctions::vaqSafeFileName(const QString &name)
{
    QString base = name;
    // The last separator of any kind wins: in "C:\docs\a.pdf" the positions are -1, 7 and 1, so
    // the cut at 7 leaves "a.pdf". Without a separator the maximum is -1 and the name stays whole.
    const qsizetype cut = std::max({base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')),
                                    base.lastIndexOf(QLatin1Char(':'))});
    if (cut >= 0)
        base = base.mid(cut + 1);
    base = replaceForbidden(base);
    // Starts true, so an empty name is rejected together with "." and "..", while ".a" is kept.
    bool onlyDots = true;
    for (QChar c : base)
        onlyDots = onlyDots && c == QLatin1Char('.');
    return onlyDots ? QString() : base;
}

QString TvaqFileFunctions::GetTempFileWithPrefix(const QString &APrefix, const QString &APattern)
{
    const QString folder = vaqTempFolder();
    const QString prefix = replaceForbidden(APrefix);
    QString pattern = APattern;
    if (!pattern.isEmpty() && !pattern.contains(QLatin1Char('.')))
        pattern.prepend(QLatin1Char('.'));

    QString name;
    if (pattern.isEmpty()) {
        name = createTmpFile(folder);
    } else if (pattern.lastIndexOf(QLatin1Char('.')) == 0) {
        // The only dot is in front, so the pattern is an extension. "pdf" has become ".pdf" above,
        // and "tmp00001A2B.tmp" loses its last four characters to become "tmp00001A2B.pdf".
        const QString tmp = createTmpFile(folder);
        name = tmp.left(tmp.length() - 4) + replaceForbidden(pattern);
    } else {
        // A dot further back marks a file name, so ".tar.gz" counts as a name and not as an
        // extension.
        name = vaqSafeFileName(pattern);
        if (name.isEmpty()) // nothing of the name is left: a fresh file instead
            name = createTmpFile(folder);
    }
    return folder + prefix + name;
}

QString TvaqFileFunctions::GetTempFile(const QString &APattern)
{
    return GetTempFileWithPrefix(QString(), APattern);
}

QString TvaqFileFunctions::GetFileVersion(const QString &AFileName)
{
    if (!QCoreApplication::instance() || AFileName.isEmpty())
        return QString();
    // Empty for a missing file. Both sides are resolved, so a link to the executable matches as
    // well.
    const QString file = QFileInfo(AFileName).canonicalFilePath();
    if (file.isEmpty() || file != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return QString();
    return QStringList{versionPart(VAQ_STR(VAQ_VERSION_MAJOR)), versionPart(VAQ_STR(VAQ_VERSION_MINOR)),
                       versionPart(VAQ_STR(VAQ_VERSION_PATCH)), versionPart(VAQ_STR(VAQ_VERSION_BUILD))}
        .join(QLatin1Char('.'));
}

bool TvaqFileFunctions::vaqMayShellOpen(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink() || !info.isFile())
        return false;
    // A name that cleaning would change is refused, for example one with ":" in it where the file
    // system allows that.
    if (vaqSafeFileName(info.fileName()) != info.fileName())
        return false;
    // Only the text after the last dot counts, in any case: "SCAN.PDF" passes, "a.pdf.exe" does
    // not.
    if (!cShellOpenTypes.contains(info.suffix().toLower()))
        return false;
    QString folder;
    try {
        // This may create the folder; if that fails, the answer is no instead of an exception.
        folder = vaqTempFolder();
    } catch (const EInOutError &) {
        return false;
    }
    // Equality rather than a prefix test, so files in subfolders are refused.
    return info.canonicalPath() + QLatin1Char('/') == folder;
}

bool TvaqFileFunctions::FileShellOpen(const QString &AFile, const QString &AParams, const QString &AWorkDir,
                                      bool AWait)
{
    Q_UNUSED(AParams)
    Q_UNUSED(AWorkDir)
    Q_UNUSED(AWait)
    if (!vaqMayShellOpen(AFile)) {
        siMain().logWarning(QStringLiteral("FileShellOpen refused: %1").arg(AFile));
        return false;
    }
    // The local shared_ptr keeps the opener alive if setShellOpener replaces it meanwhile, and
    // openDocument runs without the mutex held.
    const auto opener = shellOpener();
    return opener && opener->openDocument(QFileInfo(AFile).canonicalFilePath());
}

void TvaqFileFunctions::setShellOpener(std::shared_ptr<IvaqShellOpener> opener)
{
    QMutexLocker lock(&s_mutex);
    s_opener = std::move(opener);
}

std::shared_ptr<IvaqShellOpener> TvaqFileFunctions::shellOpener()
{
    QMutexLocker lock(&s_mutex);
    return s_opener;
}
