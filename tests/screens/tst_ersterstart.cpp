#include "VaqTestMain.h"

#include "VaqProgram.h"
#include "os/TvaqRegistry.h"
#include "screens/main/TFormMain.h"
#include "toolkit/forms/TvaqIndividualForm.h"

#include <QDir>
#include <QFile>
#include <QScreen>

using enum TTarnViewName;

// Where the main window opens: on the first start (no stored placement) it fills a terminal's
// screen, here an offscreen screen of 1280 x 800; a stored placement holds.
class TestErsterStart : public QObject
{
    Q_OBJECT

private:
    vaqtest::ProgramEnv m_env;

    static QRect verfuegbar() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(verfuegbar().size(), QSize(1280, 800));
        QVERIFY(m_env.start());
    }
    void cleanupTestCase() { m_env.stop(); }

    void rule_data()
    {
        QTest::addColumn<QRect>("verfuegbar");
        QTest::addColumn<QRect>("erwartet");
        const QRect design(0, 0, 1024, 768);
        QTest::newRow("1280 x 800") << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800);
        QTest::newRow("1024 x 600, a panel at the top") << QRect(0, 24, 1024, 576) << QRect(0, 24, 1024, 576);
        QTest::newRow("1920 x 1080: designed") << QRect(0, 0, 1920, 1080) << design;
        QTest::newRow("1280 x 1024: designed") << QRect(0, 0, 1280, 1024) << design;
        QTest::newRow("no screen: designed") << QRect() << design;
    }
    void rule()
    {
        QFETCH(QRect, verfuegbar);
        QFETCH(QRect, erwartet);
        QCOMPARE(TFormMain::ErsterStartGeometrie(verfuegbar, QRect(0, 0, 1024, 768)), erwartet);
    }

    // Runs first: the registry of the process is still empty.
    void firstStartFillsTheScreen()
    {
        TFormMain form;
        QVERIFY(form.vaqRegistry());
        QCOMPARE(form.vaqRegistry()->vaqReadInteger(form.PlacementKey(), TvaqIndividualForm::cWidth, -1), -1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.geometry(), verfuegbar());
        form.close(); // stores the placement
        QCOMPARE(form.vaqRegistry()->vaqReadInteger(form.PlacementKey(), TvaqIndividualForm::cWidth, -1), 1280);
    }

    void storedPlacementHolds()
    {
        {
            TFormMain form;
            TvaqRegistry *registry = form.vaqRegistry();
            registry->vaqWriteInteger(form.PlacementKey(), TvaqIndividualForm::cLeft, 40);
            registry->vaqWriteInteger(form.PlacementKey(), TvaqIndividualForm::cTop, 30);
            registry->vaqWriteInteger(form.PlacementKey(), TvaqIndividualForm::cWidth, 1000);
            registry->vaqWriteInteger(form.PlacementKey(), TvaqIndividualForm::cHeight, 700);
        }
        TFormMain form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(1000, 700));
        QCOMPARE(form.pos(), QPoint(40, 30));
    }
};

// An offscreen screen of 1280 x 800 (the platform's own is 800 x 600).
int main(int argc, char **argv)
{
    const QString config = QDir::temp().filePath(QStringLiteral("vaq-ersterstart-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
        "screens": [{"name": "Terminal", "x": 0, "y": 0, "width": 1280, "height": 800,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    vaqtest::prepareApplication();
    TestErsterStart tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    QFile::remove(config);
    return result;
}

#include "tst_ersterstart.moc"
