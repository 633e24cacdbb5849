/*
 * Tests a settings store that keeps an installation's values below a root key built from its
 * program folder and application name. One test checks the root text alone. The others write
 * integers and texts through a TvaqRegistry, then look at the result through a further registry or
 * a plain QSettings on the same store. Two kinds of store are compared: an ini file, which keeps
 * text, and a custom format that also keeps the kind of each value, where a read of the wrong kind
 * raises.
 */
#include "VaqTestMain.h"

#include "os/TvaqRegistry.h"

#include <QDataStream>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A store that, like the Windows registry, gives values back with their kind.
bool readTyped(QIODevice &device, QSettings::SettingsMap &map)
{
    // QDataStream stores the type of each QVariant with its content, so the text "17" comes back
    // as a text and 42 as an integer.
    QDataStream in(&device);
    in >> map;
    // Cut or damaged data ends with a status other than Ok, and QSettings then takes the read as
    // failed.
    return in.status() == QDataStream::Ok;
}

// Must stream the same map type that readTyped expects. Both leave the stream version at its
// default, which matches because one program writes and reads.
bool writeTyped(QIODevice &device, const QSettings::SettingsMap &map)
{
    QDataStream out(&device);
    out << map;
    return out.status() == QDataStream::Ok;
}

} // namespace

// The tests share just the temporary directory and the file counter, so values left by one test
// can't reach another.
class TestVaqRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the first file is reg1.ini.
    int m_fileNo = 0;

    // Gives a name without creating the file; the store starts empty.
    QString freshFile() { return m_dir.filePath(QStringLiteral("reg%1.ini").arg(++m_fileNo)); }

    // Hands the QSettings over to the registry. The closing false goes with a store that keeps no
    // kinds; the typed store passes true instead.
    std::unique_ptr<TvaqRegistry> onFile(const QString &file, const QString &path = QStringLiteral("/opt/vaq/vaqTarn/"))
    {
        return TvaqRegistry::CreateWithPathAppName(path, QStringLiteral("vaqTarn"),
                                                   std::make_unique<QSettings>(file, QSettings::IniFormat), false);
    }

private Q_SLOTS:
    void rootPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("root");
        // The separator is passed in, so Windows and Linux paths are checked on either platform.
        const QChar bs('\\');
        const QChar sl('/');
        QTest::newRow("drive, vaq folder") << "C:\\Programme\\vaq\\vaqTarn\\" << bs << "\\Software\\vaq Software\\C\\Programme\\vaqTarn\\";
        // The two leading backslashes vanish and the server name becomes the first level.
        QTest::newRow("network share") << "\\\\server\\apps\\vaq\\vaqTarn\\" << bs << "\\Software\\vaq Software\\server\\apps\\vaqTarn\\";
        QTest::newRow("vaq and two characters") << "D:\\Tools\\vaq64\\" << bs << "\\Software\\vaq Software\\D\\Tools\\vaqTarn\\";
        QTest::newRow("no vaq folder") << "E:\\Lager\\App\\" << bs << "\\Software\\vaq Software\\E\\Lager\\App\\vaqTarn\\";
        QTest::newRow("drive root") << "C:\\" << bs << "\\Software\\vaq Software\\C\\vaqTarn\\";
        // The cut is at the first match, so b and the second vaq are dropped along with the rest.
        QTest::newRow("vaq twice: first cut") << "C:\\a\\vaq\\b\\vaq\\c\\" << bs << "\\Software\\vaq Software\\C\\a\\vaqTarn\\";
        QTest::newRow("letter case of vaq") << "C:\\Programme\\VAQ\\Tarn\\" << bs << "\\Software\\vaq Software\\C\\Programme\\vaqTarn\\";
        // A folder matches as vaq alone or with two characters after it; a third one makes it an
        // ordinary folder.
        QTest::newRow("vaq and three characters kept") << "D:\\Tools\\vaq641\\" << bs << "\\Software\\vaq Software\\D\\Tools\\vaq641\\vaqTarn\\";
        QTest::newRow("vaq inside a name kept") << "D:\\vaqdaten\\lager\\bin\\" << bs << "\\Software\\vaq Software\\D\\vaqdaten\\lager\\bin\\vaqTarn\\";
        QTest::newRow("linux, vaq folder") << "/opt/vaq/vaqTarn/" << sl << "/Software/vaq Software/opt/vaqTarn/";
        QTest::newRow("linux, no vaq folder") << "/home/lager/bin/" << sl << "/Software/vaq Software/home/lager/bin/vaqTarn/";
        // The path has no closing separator, yet its last folder must still be recognised.
        QTest::newRow("linux, vaq and two characters") << "/usr/local/vaq64" << sl << "/Software/vaq Software/usr/local/vaqTarn/";
    }
    void rootPath()
    {
        QFETCH(QString, path);
        QFETCH(QChar, separator);
        QFETCH(QString, root);
        QCOMPARE(TvaqRegistry::RootPathFromPathAppName(path, QStringLiteral("vaqTarn"), separator), root);
    }

    void roundTripBelowTheRoot()
    {
        const QString file = freshFile();
        {
            auto reg = onFile(file);
            reg->vaqWriteInteger(QStringLiteral("FormPositions\\frmMain_64"), QStringLiteral("Top"), -120);
            reg->vaqWriteInteger(QStringLiteral("FormPositions\\frmMain_64"), QStringLiteral("WindowState"), 2);
            reg->vaqWriteString(QStringLiteral("Ansicht"), QStringLiteral("Name"), QStringLiteral("Lager Süd"));
        }
        // Every level is created, below the root of this installation.
        const QSettings raw(file, QSettings::IniFormat);
        // The leading "Software/vaq Software" isn't part of the stored key, and the backslashes
        // given by the caller have become levels.
        QCOMPARE(raw.value(QStringLiteral("opt/vaqTarn/FormPositions/frmMain_64/Top")).toInt(), -120);

        auto reg = onFile(file);
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("FormPositions\\frmMain_64"), QStringLiteral("Top"), 0), -120);
        // Written with a backslash and read with a slash: both name the same key.
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("FormPositions/frmMain_64"), QStringLiteral("WindowState"), 0), 2);
        QCOMPARE(reg->vaqReadString(QStringLiteral("Ansicht"), QStringLiteral("Name"), QString()), QStringLiteral("Lager Süd"));
        // A read that finds its key leaves that key current, shown without the fixed start and
        // without a closing separator.
        QCOMPARE(reg->currentKey(), QStringLiteral("opt/vaqTarn/Ansicht"));
        // The key exists but the value doesn't, so the default comes back.
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("FormPositions\\frmMain_64"), QStringLiteral("Left"), 77), 77);

        // Another installation folder does not see these values.
        auto other = onFile(file, QStringLiteral("/srv/lager/"));
        QCOMPARE(other->vaqReadInteger(QStringLiteral("FormPositions\\frmMain_64"), QStringLiteral("Top"), 5), 5);
    }

    void readOfMissingKeyCreatesNothing()
    {
        const QString file = freshFile();
        auto reg = onFile(file);
        // A read of a missing key must not move the current key.
        const QString before = reg->currentKey();
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("FormPositions\\frmX"), QStringLiteral("Top"), 42), 42);
        QCOMPARE(reg->vaqReadString(QStringLiteral("FormPositions\\frmX"), QStringLiteral("Top"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(reg->currentKey(), before);
        // With false the key is opened if present and not created; with true, as for Neu below, it
        // is created.
        QVERIFY(!reg->vaqOpenKey(QStringLiteral("FormPositions\\frmX"), false));
        QVERIFY(QSettings(file, QSettings::IniFormat).allKeys().isEmpty());

        // Creates the level and makes it current; the closing backslash is dropped.
        reg->VaqExpandRegPath(QStringLiteral("FormPositions\\"));
        QCOMPARE(reg->currentKey(), QStringLiteral("opt/vaqTarn/FormPositions"));
        // No value was written here, yet the expanded key counts as present.
        QVERIFY(reg->vaqOpenKey(QStringLiteral("FormPositions"), false));
        QVERIFY(reg->vaqOpenKey(QStringLiteral("Neu"), true));
    }

    void hauptKeyReplacesTheRoot()
    {
        const QString file = freshFile();
        auto reg = onFile(file);
        QCOMPARE(reg->HauptKey(), QStringLiteral("/Software/vaq Software/opt/vaqTarn/"));
        // Replaces the whole root, application name included, so the value lands in Test/A/B.
        reg->setHauptKey(QStringLiteral("\\Software\\vaq Software\\Test\\"));
        reg->vaqWriteInteger(QStringLiteral("A"), QStringLiteral("B"), 1);
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("Test/A/B")).toInt(), 1);
    }

    // A file keeps no kinds: texts that are numbers read as integers, others give the default.
    void untypedStoreReadsByText()
    {
        const QString file = freshFile();
        // Each temporary registry lives until the end of its statement; the reads below go through
        // a new one.
        onFile(file)->vaqWriteString(QStringLiteral("K"), QStringLiteral("Zahl"), QStringLiteral("17"));
        onFile(file)->vaqWriteString(QStringLiteral("K"), QStringLiteral("Text"), QStringLiteral("abc"));
        onFile(file)->vaqWriteInteger(QStringLiteral("K"), QStringLiteral("Int"), 42);
        auto reg = onFile(file);
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("K"), QStringLiteral("Zahl"), -1), 17);
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("K"), QStringLiteral("Text"), -1), -1);
        QCOMPARE(reg->vaqReadString(QStringLiteral("K"), QStringLiteral("Int"), QString()), QStringLiteral("42"));
    }

    // A store that keeps kinds raises for a value of another kind.
    void typedStoreRaisesOnOtherKind()
    {
        // The extension given here doesn't affect the name, since the file is opened by its full
        // path.
        const auto format = QSettings::registerFormat(QStringLiteral("vaqtyped"), readTyped, writeTyped);
        const QString file = freshFile();
        // Each call opens a new registry on the same file, now with true for a store that keeps
        // kinds.
        auto open = [&] {
            return TvaqRegistry::CreateWithPathAppName(QStringLiteral("C:\\Programme\\vaq\\vaqTarn\\"), QStringLiteral("vaqTarn"),
                                                       std::make_unique<QSettings>(file, format), true);
        };
        open()->vaqWriteString(QStringLiteral("K"), QStringLiteral("Text"), QStringLiteral("17"));
        open()->vaqWriteInteger(QStringLiteral("K"), QStringLiteral("Int"), 42);
        auto reg = open();
        QCOMPARE(reg->vaqReadInteger(QStringLiteral("K"), QStringLiteral("Int"), 0), 42);
        QCOMPARE(reg->vaqReadString(QStringLiteral("K"), QStringLiteral("Text"), QString()), QStringLiteral("17"));
        // "17" would convert, but its kind decides; the ini store above reads such a text as 17.
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg->vaqReadInteger(QStringLiteral("K"), QStringLiteral("Text"), 0));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg->vaqReadString(QStringLiteral("K"), QStringLiteral("Int"), QString()));
    }

#ifndef Q_OS_WIN
    // Without a given store the values go to the user's configuration file.
    void userConfigurationFile()
    {
        QTemporaryDir config;
        // Affects QSettings objects created afterwards, so it has to come before the registry is
        // made.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        TvaqRegistry::CreateWithPathAppName(QStringLiteral("/opt/vaq/vaqTarn/"), QStringLiteral("vaqTarn"))
            ->vaqWriteInteger(QStringLiteral("Belege"), QStringLiteral("BereichWidth"), 300);
        // The name "vaq Software" has become the file name, so the key inside starts at opt. Qt's
        // native format is ini text here and can be opened as such.
        const QSettings raw(config.filePath(QStringLiteral("vaq Software.conf")), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("opt/vaqTarn/Belege/BereichWidth")).toInt(), 300);
        // applicationDirPath gives no closing separator, so one is added before the roots are
        // compared.
        QCOMPARE(TvaqRegistry::CreateWithApp(QStringLiteral("vaqTarn"))->HauptKey(),
                 TvaqRegistry::RootPathFromPathAppName(QCoreApplication::applicationDirPath() + QLatin1Char('/'), QStringLiteral("vaqTarn")));
    }
#endif
};

VAQ_TEST_MAIN(TestVaqRegistry)
#include "tst_vaqregistry.moc"
