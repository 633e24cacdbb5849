#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

// A file or folder could not be created; the text is the system's message.
class EInOutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Hands a local document to the program the desktop associates with it.
// The toolkit installs the real one; tests install their own.
class IvaqShellOpener
{
public:
    virtual ~IvaqShellOpener() = default;
    virtual bool openDocument(const QString &fileName) = 0;
};

// Shell, temporary files and file version. Temporary files live in one
// private folder of the current user (mode 0700); names that come from
// outside are cut down so that they stay inside it.
class TvaqFileFunctions
{
public:
    // Opens AFile with its associated program. Only a regular file directly
    // in the private temporary folder with a document type the screens show
    // is handed to the opener; false for anything else, when no opener is
    // installed or when the opener refuses. AParams and AWorkDir have no
    // counterpart in the desktop opener and are not used; no process is
    // started by us, so AWait has nothing to wait for.
    static bool FileShellOpen(const QString &AFile, const QString &AParams, const QString &AWorkDir, bool AWait);

    // A name in the private temporary folder:
    //   ""          a new empty file "tmp<hex>.tmp", created exclusively;
    //   "pdf"/".pdf" the same file, the name returned with ".pdf" in place of
    //               ".tmp" (the ".tmp" file stays);
    //   "Beleg.pdf" the folder + that name, nothing created.
    // A non-empty APrefix goes in front of the file name. Separators and
    // characters no file name may hold are replaced in APrefix and in an
    // extension; of a file name only its base name is used. Raises
    // EInOutError when the file cannot be created.
    static QString GetTempFileWithPrefix(const QString &APrefix, const QString &APattern);
    static QString GetTempFile(const QString &APattern);

    // "major.minor.release.build" for the running executable; "" for any
    // other file or a missing one (they carry no version of ours).
    static QString GetFileVersion(const QString &AFileName);

    // The private temporary folder, created when missing, ending in "/".
    // Raises EInOutError when it cannot be created or is not private.
    static QString vaqTempFolder();
    // Puts the private temporary folder elsewhere (tests); empty restores
    // the default location.
    static void setTempFolder(const QString &folder);

    // The base name of a file name from outside (the text after the last
    // "/", "\" or ":"), with characters no file name may hold replaced by
    // "_"; empty when no usable name is left ("", ".", "..").
    static QString vaqSafeFileName(const QString &name);

    // Whether FileShellOpen would hand the file to the opener.
    static bool vaqMayShellOpen(const QString &fileName);

    static void setShellOpener(std::shared_ptr<IvaqShellOpener> opener);
    static std::shared_ptr<IvaqShellOpener> shellOpener();
};
