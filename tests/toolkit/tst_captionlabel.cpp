#include "VaqTestMain.h"

#include "toolkit/edit/TvaqcxTextEdit.h"

namespace {

struct LabelledEdit
{
    QWidget window;
    TvaqcxTextEdit *edit = new TvaqcxTextEdit(&window);
    TvaqVorEditLabel *settings = edit->vaqProperties()->VorLabel();

    LabelledEdit()
    {
        window.resize(500, 300);
        edit->setGeometry(200, 100, 150, 26);
    }
    QLabel *label() const { return settings->label(); }
};

} // namespace

class TestCaptionLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Expected geometry relative to the edit (x, y) and the label's size.
    void placement_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("masterStyle");
        QTest::addColumn<QString>("rule");
        QTest::newRow("login: left, fixed width, edit's height")
            << int(lpLeft) << int(Qt::AlignLeft) << 160 << 2 << true << QStringLiteral("left");
        QTest::newRow("top, no margin, sized to text")
            << int(lpTop) << int(Qt::AlignLeft) << 0 << 0 << false << QStringLiteral("top");
        QTest::newRow("right") << int(lpRight) << int(Qt::AlignLeft) << 0 << 3 << false << QStringLiteral("right");
        QTest::newRow("bottom, right-justified")
            << int(lpBottom) << int(Qt::AlignRight) << 80 << 4 << false << QStringLiteral("bottom");
    }
    void placement()
    {
        QFETCH(int, position);
        QFETCH(int, alignment);
        QFETCH(int, width);
        QFETCH(int, margin);
        QFETCH(bool, masterStyle);
        QFETCH(QString, rule);

        LabelledEdit f;
        // The order forms set them in: text after the other settings.
        f.settings->setAlignment(Qt::Alignment(alignment));
        if (width == 0)
            f.settings->setAutoSize(true);
        f.settings->setVisible(true);
        f.settings->setMargin(margin);
        f.settings->setWidth(width);
        f.settings->setUseMasterStyleController(masterStyle);
        f.settings->setPosition(TvaqcxLabelPos(position));
        f.settings->setText(QStringLiteral("Benutzer"));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));

        QLabel *label = f.label();
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Benutzer"));
        QCOMPARE(label->parentWidget(), f.edit->parentWidget());
        const QRect e = f.edit->geometry();
        const QRect l = label->geometry();
        const int textWidth = label->fontMetrics().horizontalAdvance(QStringLiteral("Benutzer")) + 4;
        if (rule == QLatin1String("left")) {
            QCOMPARE(l.x() + l.width(), e.x() - 2);
            QCOMPARE(l.width(), 160);
            QCOMPARE(l.height(), e.height() - 2);
            QCOMPARE(l.y(), e.y() + 1);
        } else if (rule == QLatin1String("top")) {
            QCOMPARE(l.y() + l.height(), e.y());
            QCOMPARE(l.x(), e.x() + 1);
            QCOMPARE(l.width(), textWidth);
        } else if (rule == QLatin1String("right")) {
            QCOMPARE(l.x(), e.x() + e.width() + 3);
            QCOMPARE(l.y(), e.y() + (e.height() - l.height()) / 2);
        } else {
            QCOMPARE(l.y(), e.y() + e.height() + 4);
            QCOMPARE(l.x() + l.width(), e.x() + e.width() - 1);
            QCOMPARE(l.width(), 80);
        }

        // The label follows the edit.
        f.edit->move(e.x() + 30, e.y() + 20);
        QCOMPARE(label->geometry(), l.translated(30, 20));
    }

    void takesEditsFontSize_data()
    {
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<int>("size");
        QTest::newRow("point size") << false << 14;
        QTest::newRow("pixel size") << true << 21;
    }
    // The label is as large as the edit's text, whichever unit the edit's font has.
    void takesEditsFontSize()
    {
        QFETCH(bool, pixels);
        QFETCH(int, size);
        LabelledEdit f;
        QFont font = f.edit->font();
        if (pixels)
            font.setPixelSize(size);
        else
            font.setPointSize(size);
        f.edit->setFont(font);
        f.settings->setVisible(true);
        f.settings->setText(QStringLiteral("Benutzer"));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(f.label());
        QCOMPARE(pixels ? f.label()->font().pixelSize() : f.label()->font().pointSize(), size);
    }

    // Forms set texts on many edits whose labels stay invisible.
    void invisibleLabelHasNoControl()
    {
        LabelledEdit f;
        f.settings->setText(QStringLiteral("Lagerplatz"));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(!f.label());

        f.settings->setVisible(true);
        QVERIFY(f.label());
        f.settings->setVisible(false);
        QVERIFY(!f.label());
    }

    void followsVisibleAndEnabled_data()
    {
        QTest::addColumn<bool>("enabledWithMaster");
        QTest::newRow("leading label default") << false;
        QTest::newRow("enabled with master") << true;
    }
    void followsVisibleAndEnabled()
    {
        QFETCH(bool, enabledWithMaster);
        LabelledEdit f;
        QVERIFY(!f.settings->EnabledWithMaster());
        f.settings->setEnabledWithMaster(enabledWithMaster);
        f.settings->setVisible(true);
        f.settings->setText(QStringLiteral("Mandant"));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QLabel *label = f.label();
        QVERIFY(label);

        f.edit->setEnabled(false);
        QCOMPARE(label->isEnabled(), !enabledWithMaster);
        f.edit->setEnabled(true);
        QVERIFY(label->isEnabled());

        f.edit->hide();
        QVERIFY(!label->isVisible());
        f.edit->show();
        QVERIFY(label->isVisible());
    }

    // The label goes with its edit.
    void destroyedWithEdit()
    {
        LabelledEdit f;
        f.settings->setVisible(true);
        f.settings->setText(QStringLiteral("Passwort"));
        f.window.show();
        QPointer<QLabel> label = f.label();
        QVERIFY(label);
        delete f.edit;
        QVERIFY(!label);
    }
};

VAQ_TEST_MAIN(TestCaptionLabel)
#include "tst_captionlabel.moc"
