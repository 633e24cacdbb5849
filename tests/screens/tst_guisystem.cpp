#include "VaqTestMain.h"

#include "log/LogClient.h"
#include "log/LogProtocol.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

class WarningCollector : public LogProtocol
{
public:
    QString name() const override { return QStringLiteral("warnings"); }
    void writePacket(const LogPacket &packet) override
    {
        QMutexLocker lock(&mutex);
        if (packet.kind == LogPacket::Kind::Warning)
            warnings << packet.title;
    }
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(warnings, {});
    }
    QMutex mutex;
    QStringList warnings;
};

// A skin file beside the test executable for the lifetime of the guard.
class SkinFile
{
public:
    explicit SkinFile(const QByteArray &content)
    {
        QFile file(TGuiSystem::SkinFilePath());
        m_written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
    ~SkinFile() { QFile::remove(TGuiSystem::SkinFilePath()); }
    bool written() const { return m_written; }

private:
    bool m_written = false;
};

// The icon drawn at side x side device pixels.
QImage imageOf(const QIcon &icon, int logical, qreal ratio)
{
    return icon.pixmap(QSize(logical, logical), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Only the probe label of this test is styled, whoever else loads the sheet meanwhile.
const QByteArray kSheet = "QLabel#skinProbe { color: rgb(1, 2, 3); }\n";

} // namespace

class TestGuiSystem : public QObject
{
    Q_OBJECT
private:
    WarningCollector *m_log = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        auto log = std::make_unique<WarningCollector>();
        m_log = log.get();
        LogClient::instance().addProtocol(std::move(log));
        QFile::remove(TGuiSystem::SkinFilePath());
    }

    void init()
    {
        qApp->setStyleSheet(QString());
        m_log->take();
    }

    void imageListsAreComplete()
    {
        TGuiSystem gui;
        for (const TvaqTarnImageList *list : {&gui.Img16, &gui.Img32, &gui.Img64}) {
            QCOMPARE(list->count(), 20);
            QList<QImage> seen;
            for (int i = 0; i < list->count(); ++i) {
                const QImage image = list->pixmap(i).toImage();
                QCOMPARE(image.size(), list->iconSize());
                QVERIFY2(hasInk(image), qPrintable(QStringLiteral("%1 px, index %2").arg(list->size()).arg(i)));
                QVERIFY2(!seen.contains(image), qPrintable(QStringLiteral("%1 px, index %2 repeated").arg(list->size()).arg(i)));
                seen << image;
            }
            QVERIFY(list->icon(20).isNull());
            QVERIFY(list->icon(-1).isNull());
        }
        QVERIFY(gui.Img16.icon(0).availableSizes().contains(QSize(16, 16)));
        // Img32 has its own pictures at 2 (check) and 5 (flag outline); the rest match Img16.
        for (int i = 0; i < 20; ++i) {
            const bool same = imageOf(gui.Img16.icon(i), 16, 2.0) == imageOf(gui.Img32.icon(i), 32, 1.0);
            QCOMPARE(same, i != 2 && i != 5);
        }
        QVERIFY(gui.Img32.pixmap(-1).isNull());
    }

    void skin_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("style sheet") << true << kSheet << true;
        QTest::newRow("absent") << false << QByteArray() << false;
        QTest::newRow("binary skin") << true << QByteArray("PK\x03\x04\0\0\x14\0skin\xff\xfe", 14) << false;
        QTest::newRow("not UTF-8") << true << QByteArray("QLabel { color: red; } \xc3\x28") << false;
        QTest::newRow("empty") << true << QByteArray() << false;
    }

    // The skin is looked up beside the executable, never in the working folder.
    void skin()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QFile decoy(elsewhere.filePath(QStringLiteral("vaqErpSkins.skinres")));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("QLabel { color: rgb(9, 9, 9); }");
        decoy.close();
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        std::unique_ptr<SkinFile> skin;
        if (present) {
            skin = std::make_unique<SkinFile>(content);
            QVERIFY(skin->written());
        }
        {
            TGuiSystem gui;
            QCOMPARE(qApp->styleSheet(), loaded ? QString::fromUtf8(content) : QString());
        }
        QDir::setCurrent(previous);
        const QStringList warnings = m_log->take();
        const bool damaged = present && !loaded && !content.isEmpty();
        QCOMPARE(warnings.size(), damaged ? 1 : 0);
        if (damaged)
            QVERIFY(warnings.front().contains(QStringLiteral("vaqErpSkins.skinres")));
    }

    void skinThatIsAFolder()
    {
        QVERIFY(QDir().mkpath(TGuiSystem::SkinFilePath()));
        {
            TGuiSystem gui;
            QCOMPARE(qApp->styleSheet(), QString());
        }
        QDir().rmdir(TGuiSystem::SkinFilePath());
        QCOMPARE(m_log->take().size(), 1);
    }

    void germanTextsAndEditFont()
    {
        TGuiSystem gui;
        QVERIFY(gui.languageLoaded());
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(QLocale().language(), QLocale::German);

        QLineEdit edit;
        edit.ensurePolished(); // class fonts take effect when a widget is polished
        QCOMPARE(edit.font().pixelSize(), 16);
        QLabel label;
        gui.ecs_Groß_Weiß.apply(&label);
        QCOMPARE(label.font().pixelSize(), 27);
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(gui.st_Row_SubPos.background, std::optional<QColor>(QColor(255, 251, 240)));
    }

    void globalFollowsLifetime()
    {
        QVERIFY(!GuiSystem());
        {
            TGuiSystem gui;
            QCOMPARE(GuiSystem(), &gui);
        }
        QVERIFY(!GuiSystem());
    }

    void htmlLabelAppliesItsRules()
    {
        TvaqTarnHtmlLabel label;
        label.setHtml(QStringLiteral("<p>Auftrag</p>"));
        const int plain = label.sizeHint().height();
        label.setStyleRules({QStringLiteral("p{font-size:40px;}")});
        QVERIFY2(label.sizeHint().height() > plain + 15, qPrintable(QString::number(label.sizeHint().height())));
        QCOMPARE(label.html(), QStringLiteral("<p>Auftrag</p>"));
    }
};

VAQ_TEST_MAIN(TestGuiSystem)
#include "tst_guisystem.moc"
