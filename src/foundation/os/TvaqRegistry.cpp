/*
 * Reads and writes integers and strings in a QSettings store, below a root path derived from an
 * installation folder and an application name. Each access passes through openKey, which turns
 * root and sub path into a settings group, tests whether it exists and makes it the current key.
 * Reads fall back to the caller's default, and writes create the key on the way. Keys opened for
 * creation are remembered in the object, so they count as existing before they hold a value.
 */
#include "TvaqRegistry.h"

#include "VaqPlatform.h"
#include "log/VaqLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

const QString cSoftware = QStringLiteral("Software");
const QString cVaqSoftware = QStringLiteral("vaq Software");

// Both separators are accepted and empty parts vanish, so "\a\\b/" gives "a" and "b".
QStringList pathSegments(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isIntegerKind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void raiseKind(const QString &key)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(key).toStdString());
}

} // namespace

QChar TvaqRegistry::nativeSeparator()
{
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

QString TvaqRegistry::RootPathFromPathAppName(const QString &APath, const QString &AAppName, QChar separator)
{
    const QString s(separator);
    QString path = APath;
    const QString lower = APath.toLower();

    // The path is cut before a folder "vaq", in any case, so everything below the same parent
    // shares one root. "C:\Prog\vaq\bin\" matches at 7 and keeps "C:\Prog\"; the steps below turn
    // that into "C\Prog", and with "App" the root is "\Software\vaq Software\C\Prog\App\".
    int p = lower.indexOf(s + QStringLiteral("vaq") + s);
    if (p >= 0) {
        path = path.left(p + 1);
    } else {
        // Only a last folder "vaq" with at most two more characters.
        const int start = APath.length() - 6; // 1-based, as the rule counts
        // With a trailing separator the search covers the last seven characters. "D:\vaqXY\" has
        // 9, so start is 3, the search begins at index 2 and matches there; "D:\vaqXYZ\" has 10,
        // begins at 3 and finds nothing.
        if (start >= 1) {
            p = lower.indexOf(s + QStringLiteral("vaq"), start - 1);
            if (p >= 0)
                path = path.left(p + 1);
        }
    }
    if (path.length() >= 2 && path.at(1) == QLatin1Char(':'))
        path.remove(QLatin1Char(':'));
    // A network path such as "\\server\share" starts directly with the server name.
    if (path.startsWith(s + s))
        path.remove(0, 2);
    if (separator == QLatin1Char('/')) {
        // An absolute POSIX path: its leading "/" plays the part of the drive.
        while (path.startsWith(s))
            path.remove(0, 1);
    }
    // The path may be empty by now: "/vaq/bin/" is cut to "/" and then to nothing. That leaves a
    // doubled separator in the root, which pathSegments drops later.
    if (path.endsWith(s))
        path.chop(1);

    QString root = s + cSoftware + s + cVaqSoftware + s + path + s + AAppName;
    // With an empty application name the root already ends in a separator.
    if (!root.endsWith(s))
        root += s;
    return root;
}

TvaqRegistry::TvaqRegistry(std::unique_ptr<QSettings> store, bool keepsKinds)
    : m_store(std::move(store))
    , m_keepsKinds(keepsKinds)
{
}

TvaqRegistry::~TvaqRegistry() = default;

std::unique_ptr<TvaqRegistry> TvaqRegistry::CreateWithApp(const QString &AApplicationName)
{
    auto track = siMain().trackMethod(QStringLiteral("CreateWithApp"));
    QString folder = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    folder = QDir::toNativeSeparators(folder);
#endif
    // RootPathFromPathAppName finds a last folder "vaq" by its separators on both sides, so the
    // trailing one has to be there. It is ensured again after the drive expansion, which returns a
    // new string.
    if (!folder.endsWith(nativeSeparator()))
        folder += nativeSeparator();
    folder = vaqExpandMappedDrive(folder);
    if (!folder.endsWith(nativeSeparator()))
        folder += nativeSeparator();
    return CreateWithPathAppName(folder, AApplicationName);
}

std::unique_ptr<TvaqRegistry> TvaqRegistry::CreateWithPathAppName(const QString &APath, const QString &AAppName)
{
#ifdef Q_OS_WIN
    auto store = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat);
    const bool keepsKinds = true;
    const bool hive = true;
#else
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, cVaqSoftware);
    const bool keepsKinds = false;
    const bool hive = false;
#endif
    // Otherwise QSettings would also search system-wide locations, and reads could return values
    // that were never stored for this user.
    store->setFallbacksEnabled(false);
    auto reg = CreateWithPathAppName(APath, AAppName, std::move(store), keepsKinds);
    reg->m_storeIsHive = hive;
    return reg;
}

std::unique_ptr<TvaqRegistry> TvaqRegistry::CreateWithPathAppName(const QString &APath, const QString &AAppName,
                                                                  std::unique_ptr<QSettings> store, bool keepsKinds)
{
    std::unique_ptr<TvaqRegistry> reg(new TvaqRegistry(std::move(store), keepsKinds));
    reg->FvaqRegRootPath = RootPathFromPathAppName(APath, AAppName);
    siMain().logString(QStringLiteral("vaqRegRootPath"), reg->FvaqRegRootPath);
    reg->openKey(QString(), true);
    return reg;
}

// With the root "/Software/vaq Software/opt/App/", a store opened at "vaq Software" and the sub
// path "a\b", the group is "opt/App/a/b".
QString TvaqRegistry::groupFor(const QString &subPath) const
{
    QStringList segments = pathSegments(FvaqRegRootPath);
    // A store opened at "vaq Software" already stands for the first two levels.
    if (!m_storeIsHive && segments.size() >= 2 && segments.at(0).compare(cSoftware, Qt::CaseInsensitive) == 0
        && segments.at(1).compare(cVaqSoftware, Qt::CaseInsensitive) == 0)
        segments.remove(0, 2);
    segments += pathSegments(subPath);
    return segments.join(QLatin1Char('/'));
}

bool TvaqRegistry::keyExists(const QString &group) const
{
    const QString lower = group.toLower();
    for (const QString &created : m_createdKeys)
        if (created == lower || created.startsWith(lower + QLatin1Char('/')))
            return true;
    if (group.isEmpty())
        return !m_store->allKeys().isEmpty();
    // Each beginGroup needs its endGroup, or the prefix would stay on the store and shift all
    // later key names.
    m_store->beginGroup(group);
    const bool exists = !m_store->childKeys().isEmpty() || !m_store->childGroups().isEmpty();
    m_store->endGroup();
    return exists;
}

bool TvaqRegistry::openKey(const QString &subPath, bool canCreate)
{
    const QString group = groupFor(subPath);
    if (!keyExists(group)) {
        if (!canCreate || !m_store->isWritable())
            return false;
        // Nothing is written to the store here; the key is known to this object only until a value
        // is saved below it.
        m_createdKeys.insert(group.toLower());
    }
    // Reached only on success; after a refused open the previous key stays current.
    m_currentKey = group;
    return true;
}

bool TvaqRegistry::readValue(const QString &APfad, const QString &AKey, QVariant &value)
{
    // Reading creates nothing, but a successful open still moves the current key to APfad.
    if (!openKey(APfad, false))
        return false;
    // Without a current key the bare name is used, so that it gets no leading "/".
    const QString key = m_currentKey.isEmpty() ? AKey : m_currentKey + QLatin1Char('/') + AKey;
    if (!m_store->contains(key))
        return false;
    value = m_store->value(key);
    return value.isValid();
}

bool TvaqRegistry::writeValue(const QString &APfad, const QString &AKey, const QVariant &value)
{
    if (!m_store->isWritable() || !openKey(APfad, true))
        return false;
    const QString key = m_currentKey.isEmpty() ? AKey : m_currentKey + QLatin1Char('/') + AKey;
    m_store->setValue(key, value);
    // Writes the change out now, so that status() reflects this write instead of one still
    // pending.
    m_store->sync();
    return m_store->status() == QSettings::NoError;
}

int TvaqRegistry::vaqReadInteger(const QString &APfad, const QString &AKey, int ADefault)
{
    QVariant value;
    if (!readValue(APfad, AKey, value))
        return ADefault;
    if (isIntegerKind(value))
        return value.toInt();
    if (m_keepsKinds)
        raiseKind(AKey);
    // An ini file returns numbers as text: "42" gives 42, while "abc" or a number too large for
    // int gives ADefault.
    bool ok = false;
    const int result = value.toString().toInt(&ok);
    return ok ? result : ADefault;
}

QString TvaqRegistry::vaqReadString(const QString &APfad, const QString &AKey, const QString &ADefault)
{
    QVariant value;
    if (!readValue(APfad, AKey, value))
        return ADefault;
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (m_keepsKinds)
        raiseKind(AKey);
    // Without stored kinds a mismatch cannot be detected, so the value is simply converted to
    // text.
    return value.toString();
}

void TvaqRegistry::vaqWriteInteger(const QString &APfad, const QString &AKey, int AValue)
{
    // AValue travels as an int variant, the kind vaqReadInteger expects from a store that keeps
    // kinds.
    writeValue(APfad, AKey, AValue);
}

void TvaqRegistry::vaqWriteString(const QString &APfad, const QString &AKey, const QString &AValue)
{
    writeValue(APfad, AKey, AValue);
}

void TvaqRegistry::VaqExpandRegPath(const QString &ASubPath)
{
    // If the key is missing and the store is read-only, the current key stays as it was.
    openKey(ASubPath, true);
}

bool TvaqRegistry::vaqOpenKey(const QString &Key, bool Cancreate)
{
    return openKey(Key, Cancreate);
}
