#include "VaqTestMain.h"

#include "VaqTestOpener.h"

#include "os/TvaqFileFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using vaqtest::RecordingOpener;

void touch(const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestVaqFileFunctions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_folder; // the private folder, ending in "/"

    QStringList entries() const { return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

private Q_SLOTS:
    void initTestCase()
    {
        TvaqFileFunctions::setTempFolder(m_base.filePath(QStringLiteral("private")));
        m_folder = TvaqFileFunctions::vaqTempFolder();
    }

    void folderIsPrivate()
    {
        QVERIFY(m_folder.endsWith(QLatin1Char('/')));
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QCOMPARE(QFileInfo(m_folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ownerOnly);
#ifndef Q_OS_WIN
        // A folder left too open is closed; a symbolic link in its place is refused.
        const QString open = m_base.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkdir(open));
        QFile::setPermissions(open, ownerOnly | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
        TvaqFileFunctions::setTempFolder(open);
        TvaqFileFunctions::vaqTempFolder();
        QCOMPARE(QFileInfo(open).permissions() & QFile::ReadOther, QFile::Permissions());

        const QString link = m_base.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(open, link));
        TvaqFileFunctions::setTempFolder(link);
        QVERIFY_THROWS_EXCEPTION(EInOutError, TvaqFileFunctions::GetTempFile(QString()));
        TvaqFileFunctions::setTempFolder(m_base.filePath(QStringLiteral("private")));
#endif
    }

    void tempNames_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name"); // pattern of the result's file name
        QTest::addColumn<bool>("created"); // a new "tmp<hex>.tmp" file reserves the name

        const QString tmp = QStringLiteral("tmp[0-9A-F]{8}");
        QTest::newRow("no pattern") << "" << "" << tmp + "\\.tmp" << true;
        QTest::newRow("extension") << "" << "pdf" << tmp + "\\.pdf" << true;
        QTest::newRow("extension with dot") << "" << ".pdf" << tmp + "\\.pdf" << true;
        QTest::newRow("file name") << "" << "Beleg.pdf" << "Beleg\\.pdf" << false;
        QTest::newRow("prefix, no pattern") << "Druck_" << "" << "Druck_" + tmp + "\\.tmp" << true;
        QTest::newRow("prefix, extension") << "Druck_4711_" << "pdf" << "Druck_4711_" + tmp + "\\.pdf" << true;
        QTest::newRow("prefix, file name") << "Druck_" << "Beleg.pdf" << "Druck_Beleg\\.pdf" << false;

        QTest::newRow("prefix climbing up") << "../../" << "pdf" << "\\.\\._\\.\\._" + tmp + "\\.pdf" << true;
        QTest::newRow("prefix absolute") << "/etc/" << "" << "_etc_" + tmp + "\\.tmp" << true;
        QTest::newRow("prefix with backslash and drive") << "C:\\x\\" << "pdf" << "C__x_" + tmp + "\\.pdf" << true;
        QTest::newRow("file name climbing up") << "" << "../../etc/passwd.txt" << "passwd\\.txt" << false;
        QTest::newRow("file name with backslashes") << "" << "..\\..\\Beleg.pdf" << "Beleg\\.pdf" << false;
        QTest::newRow("file name with drive") << "" << "C:Beleg.pdf" << "Beleg\\.pdf" << false;
        QTest::newRow("file name is parent") << "" << ".." << tmp + "\\.tmp" << true;
        QTest::newRow("file name ends in separator") << "" << "a.b/" << tmp + "\\.tmp" << true;
        QTest::newRow("extension with separators") << "" << "/etc/passwd" << tmp + "\\._etc_passwd" << true;
        QTest::newRow("extension with dot dot") << "" << "pdf/../../x" << "x" << false;
    }
    void tempNames()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, created);

        const QStringList before = entries();
        const QString result = TvaqFileFunctions::GetTempFileWithPrefix(prefix, pattern);
        QStringList added = entries();
        for (const QString &old : before)
            added.removeAll(old);

        QVERIFY2(result.startsWith(m_folder), qPrintable(result));
        const QString fileName = result.mid(m_folder.length());
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(name)).match(fileName).hasMatch(), qPrintable(fileName));
        QCOMPARE(QFileInfo(result).absolutePath() + QLatin1Char('/'), m_folder);

        QCOMPARE(added.size(), created ? 1 : 0);
        if (created) {
            QVERIFY(added.first().endsWith(QStringLiteral(".tmp")));
            QVERIFY2(fileName.contains(added.first().chopped(4)), qPrintable(added.first()));
            QCOMPARE(QFileInfo(m_folder + added.first()).size(), 0);
        }
    }

    void namesAreUnique()
    {
        QSet<QString> names;
        for (int i = 0; i < 50; ++i)
            names.insert(TvaqFileFunctions::GetTempFile(QStringLiteral("pdf")));
        QCOMPARE(names.size(), 50);
    }

    void uncreatableFolderRaises()
    {
        const QString file = m_base.filePath(QStringLiteral("plain.txt"));
        touch(file);
        TvaqFileFunctions::setTempFolder(file + QStringLiteral("/sub"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, TvaqFileFunctions::GetTempFile(QStringLiteral("pdf")));
        TvaqFileFunctions::setTempFolder(m_base.filePath(QStringLiteral("private")));
    }

    void fileVersion_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("versioned");
        QTest::newRow("running executable") << QCoreApplication::applicationFilePath() << true;
        QTest::newRow("file without version") << m_base.filePath(QStringLiteral("plain.txt")) << false;
        QTest::newRow("missing file") << m_base.filePath(QStringLiteral("missing.exe")) << false;
        QTest::newRow("empty name") << QString() << false;
    }
    void fileVersion()
    {
        QFETCH(QString, file);
        QFETCH(bool, versioned);
        touch(m_base.filePath(QStringLiteral("plain.txt")));
        const QString version = TvaqFileFunctions::GetFileVersion(file);
        if (!versioned) {
            QCOMPARE(version, QString());
            return;
        }
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(), qPrintable(version));
        QVERIFY(version.startsWith(QString::number(VAQ_VERSION_MAJOR) + QLatin1Char('.')));
    }

    void shellOpen_data()
    {
        QTest::addColumn<QString>("file"); // below the base folder; "private/" is the temporary folder
        QTest::addColumn<bool>("opened");
        QTest::newRow("pdf") << "private/Beleg.pdf" << true;
        QTest::newRow("photo, upper case") << "private/Foto.JPG" << true;
        QTest::newRow("text") << "private/liste.txt" << true;
        QTest::newRow("script") << "private/run.sh" << false;
        QTest::newRow("desktop entry") << "private/app.desktop" << false;
        QTest::newRow("program") << "private/setup.exe" << false;
        QTest::newRow("no extension") << "private/Beleg" << false;
        QTest::newRow("outside the folder") << "Beleg.pdf" << false;
        QTest::newRow("in a sub-folder") << "private/sub/Beleg.pdf" << false;
        QTest::newRow("missing") << "" << false;
    }
    void shellOpen()
    {
        QFETCH(QString, file);
        QFETCH(bool, opened);
        auto opener = std::make_shared<RecordingOpener>();
        TvaqFileFunctions::setShellOpener(opener);
        const QString path = file.isEmpty() ? m_folder + QStringLiteral("missing.pdf") : m_base.filePath(file);
        if (!file.isEmpty())
            touch(path);

        QCOMPARE(TvaqFileFunctions::FileShellOpen(path, QString(), QString(), false), opened);
        QCOMPARE(opener->opened.size(), opened ? 1 : 0);
        TvaqFileFunctions::setShellOpener(nullptr);
        QVERIFY(!TvaqFileFunctions::FileShellOpen(path, QString(), QString(), false));
    }

#ifndef Q_OS_WIN
    void shellOpenRefusesLinkOut()
    {
        auto opener = std::make_shared<RecordingOpener>();
        TvaqFileFunctions::setShellOpener(opener);
        const QString outside = m_base.filePath(QStringLiteral("fremd.pdf"));
        touch(outside);
        QVERIFY(QFile::link(outside, m_folder + QStringLiteral("link.pdf")));
        QVERIFY(!TvaqFileFunctions::FileShellOpen(m_folder + QStringLiteral("link.pdf"), QString(), QString(), false));
        QVERIFY(opener->opened.isEmpty());
        TvaqFileFunctions::setShellOpener(nullptr);
    }
#endif
};

VAQ_TEST_MAIN(TestVaqFileFunctions)
#include "tst_vaqfilefunctions.moc"
