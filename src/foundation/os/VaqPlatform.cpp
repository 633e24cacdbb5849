#include "VaqPlatform.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <winnetwk.h>

#include <vector>

QString vaqExpandMappedDrive(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    DWORD size = 1024;
    std::vector<char> buffer(size);
    DWORD rc = WNetGetUniversalNameW(native.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (rc == ERROR_MORE_DATA) {
        buffer.resize(size);
        rc = WNetGetUniversalNameW(native.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    }
    if (rc != NO_ERROR)
        return path;
    const auto *info = reinterpret_cast<const UNIVERSAL_NAME_INFOW *>(buffer.data());
    return QString::fromWCharArray(info->lpUniversalName);
}

bool vaqFolderIsPrivate(const QString &folder)
{
    // The per-user temporary folder of Windows is private already.
    const QFileInfo info(folder);
    return info.isDir() && !info.isSymLink();
}

bool vaqPinLocalTimeZone()
{
    return false;
}

#else
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

QString vaqExpandMappedDrive(const QString &path)
{
    return path;
}

bool vaqFolderIsPrivate(const QString &folder)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(folder);
    if (::lstat(name.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool vaqPinLocalTimeZone()
{
    // Without TZ the C library looks at /etc/localtime again on every local-time conversion.
    // ":" plus the same file names the same zone and is read once.
    static const char kSystemZone[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || ::access(kSystemZone, R_OK) != 0)
        return false;
    qputenv("TZ", QByteArray(":") + kSystemZone);
    ::tzset();
    return true;
}
#endif
