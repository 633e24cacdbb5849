#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

class QSettings;

// A value was stored with another kind than the one asked for.
class ERegistryException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Typed values of the current user below a root derived from the
// installation folder and the application name, so that two installations
// keep separate values. On Windows the registry below
// HKEY_CURRENT_USER\Software\vaq Software, elsewhere the user's
// configuration file "vaq Software.conf".
//
// Key paths (APfad, Key) are relative to the root and may use "\" or "/".
// Main thread only.
class TvaqRegistry
{
public:
    // Root path: "\Software\vaq Software\" + installation path + "\" + app + "\"
    // (with "/" in place of "\" where the system separates with "/").
    static QString RootPathFromPathAppName(const QString &APath, const QString &AAppName,
                                           QChar separator = nativeSeparator());
    static QChar nativeSeparator();

    // Root for the folder of the running executable.
    static std::unique_ptr<TvaqRegistry> CreateWithApp(const QString &AApplicationName);
    // Root for APath (a folder, with or without trailing separator) in the
    // user's store.
    static std::unique_ptr<TvaqRegistry> CreateWithPathAppName(const QString &APath,
                                                               const QString &AAppName);
    // The same over a given store. keepsKinds: the store gives values back
    // with the kind they were written with (the Windows registry does, an
    // ini file does not); only then a read of another kind raises.
    static std::unique_ptr<TvaqRegistry> CreateWithPathAppName(const QString &APath,
                                                               const QString &AAppName,
                                                               std::unique_ptr<QSettings> store,
                                                               bool keepsKinds);
    ~TvaqRegistry();
    TvaqRegistry(const TvaqRegistry &) = delete;
    TvaqRegistry &operator=(const TvaqRegistry &) = delete;

    // The root path; setting it opens nothing.
    QString HauptKey() const { return FvaqRegRootPath; }
    void setHauptKey(const QString &AValue) { FvaqRegRootPath = AValue; }

    // The key opened last, as a full path below the store.
    QString currentKey() const { return m_currentKey; }

    // Missing key or value gives ADefault; nothing is created.
    int vaqReadInteger(const QString &APfad, const QString &AKey, int ADefault);
    QString vaqReadString(const QString &APfad, const QString &AKey, const QString &ADefault);
    // Creates every missing key level, then writes; writes nothing when the
    // store cannot be written.
    void vaqWriteInteger(const QString &APfad, const QString &AKey, int AValue);
    void vaqWriteString(const QString &APfad, const QString &AKey, const QString &AValue);

    // Opens root + ASubPath, creating it when missing.
    void VaqExpandRegPath(const QString &ASubPath);
    // Opens root + Key, creating it only when Cancreate; true when opened.
    bool vaqOpenKey(const QString &Key, bool Cancreate);

private:
    TvaqRegistry(std::unique_ptr<QSettings> store, bool keepsKinds);
    QString groupFor(const QString &subPath) const;
    bool openKey(const QString &subPath, bool canCreate);
    bool keyExists(const QString &group) const;
    bool readValue(const QString &APfad, const QString &AKey, QVariant &value);
    bool writeValue(const QString &APfad, const QString &AKey, const QVariant &value);

    QString FvaqRegRootPath;
    std::unique_ptr<QSettings> m_store;
    bool m_keepsKinds;
    bool m_storeIsHive = false; // store opened at the hive, not at "vaq Software"
    QString m_currentKey;
    QSet<QString> m_createdKeys; // lower case; the stores keep no empty keys
};
