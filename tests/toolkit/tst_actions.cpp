#include "VaqTestMain.h"

#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxGroupBox.h"
#include "toolkit/actions/TvaqcxLabel.h"

#include <QEventLoop>
#include <QPalette>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Lets the event loop block once, so the idle update runs.
void runIdle()
{
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TestActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hintRule_data()
    {
        QTest::addColumn<bool>("inVaqList");
        QTest::addColumn<bool>("ownAction");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own action, empty hint") << true << true << QString() << QStringLiteral("&Zurück");
        QTest::newRow("plain action in our list") << true << false << QString() << QStringLiteral("&Zurück");
        QTest::newRow("own hint kept") << true << true << QStringLiteral("Eine Seite zurück")
                                       << QStringLiteral("Eine Seite zurück");
        QTest::newRow("outside our list") << false << true << QString() << QString();
    }
    void hintRule()
    {
        QFETCH(bool, inVaqList);
        QFETCH(bool, ownAction);
        QFETCH(QString, hint);
        QFETCH(QString, expected);

        QObject form;
        QAction *action = ownAction ? new TvaqAction(QStringLiteral("&Zurück"), &form)
                                    : new QAction(QStringLiteral("&Zurück"), &form);
        if (!hint.isEmpty())
            TvaqAction::setHintOf(action, hint);
        if (inVaqList) {
            auto *list = new TvaqActionList(&form);
            list->addAction(action);
            list->Loaded();
        }
        QCOMPARE(TvaqAction::hintOf(action), expected);
    }

    // The flags hold the action disabled at once and after every update,
    // whatever the update handler set; the default enabling leaves it alone.
    void enableFlags()
    {
        QObject form;
        auto *list = new TvaqActionList(&form);
        auto *action = new TvaqAction(QStringLiteral("Buchen"), &form);
        list->addAction(action);
        list->Loaded();
        int updates = 0;
        connect(action, &TvaqAction::OnUpdate, this, [&updates](TvaqAction *a) {
            ++updates;
            a->setEnabled(true);
        });

        action->setvaqEnabled(false);
        QVERIFY2(action->isEnabled(), "default enabling ignores vaqEnabled");

        action->setvaqUseDefaultEnabled(false);
        action->setvaqEnabled(false);
        QVERIFY(!action->isEnabled());
        list->UpdateActions();
        QVERIFY(!action->isEnabled());
        const int before = updates;
        runIdle();
        QVERIFY2(updates > before, "the idle update runs the handler");
        QVERIFY(!action->isEnabled());

        action->setvaqEnabled(true);
        QVERIFY(action->isEnabled());
    }

    // With images, each action shows the picture at its index, also after the index
    // changes; a button bound to the action shows it too.
    void imagesByIndex()
    {
        QList<QIcon> images;
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(colour);
            images << QIcon(pixmap);
        }
        auto colourOf = [](const QIcon &icon) {
            return icon.isNull() ? QColor() : icon.pixmap(16, 16).toImage().pixelColor(8, 8);
        };
        QWidget form;
        auto *back = new TvaqAction(QStringLiteral("Zurück"), &form);
        back->setImageIndex(0);
        auto *plain = new QAction(QStringLiteral("Einstellungen"), &form);
        TvaqAction::setImageIndexOf(plain, 2);
        auto *none = new TvaqAction(QStringLiteral("Test"), &form);
        auto *list = new TvaqActionList(&form);
        list->addAction(back);
        list->addAction(plain);
        QVERIFY(back->icon().isNull()); // no images yet

        list->setImages(images);
        list->addAction(none);
        QCOMPARE(colourOf(back->icon()), QColor(Qt::red));
        QCOMPARE(colourOf(plain->icon()), QColor(Qt::blue));
        QVERIFY(none->icon().isNull());
        auto *button = new TvaqButton(&form);
        button->setAction(back);
        QCOMPARE(colourOf(button->icon()), QColor(Qt::red));

        back->setImageIndex(1);
        QCOMPARE(colourOf(back->icon()), QColor(Qt::green));
        QCOMPARE(colourOf(button->icon()), QColor(Qt::green));
        back->setImageIndex(7); // beyond the list
        QVERIFY(back->icon().isNull());
    }

    void buttonFollowsAction()
    {
        QWidget form;
        auto *action = new TvaqAction(QStringLiteral("Buchen"), &form);
        TvaqAction::setHintOf(action, QStringLiteral("Bucht die Position"));
        auto *button = new TvaqButton(&form);
        button->setAction(action);
        QSignalSpy triggered(action, &QAction::triggered);

        QCOMPARE(button->text(), QStringLiteral("Buchen"));
        QCOMPARE(button->toolTip(), QStringLiteral("Bucht die Position"));
        button->click();
        QCOMPARE(triggered.count(), 1);

        action->setEnabled(false);
        QVERIFY(!button->isEnabled());
        button->click();
        QCOMPARE(triggered.count(), 1);

        action->setText(QStringLiteral("Umbuchen"));
        QCOMPARE(button->text(), QStringLiteral("Umbuchen"));

        delete action;
        button->setEnabled(true);
        button->click(); // no dangling action
        QCOMPARE(button->action(), nullptr);
    }

    // Labels, group boxes and panels let the parent's background through;
    // the panel draws no frame and no caption.
    void transparentContainers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("panel") << QStringLiteral("panel");
        QTest::newRow("label") << QStringLiteral("label");
        QTest::newRow("group box without caption") << QStringLiteral("group");
    }
    void transparentContainers()
    {
        QFETCH(QString, kind);
        QWidget parent;
        parent.resize(120, 80);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 0));
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);

        QWidget *child = nullptr;
        if (kind == QLatin1String("panel"))
            child = new TvaqPanel(&parent);
        else if (kind == QLatin1String("label"))
            child = new TvaqcxLabel(&parent);
        else
            child = new TvaqcxGroupBox(&parent);
        // A different window colour inside the child shows any fill.
        QPalette inner = child->palette();
        inner.setColor(QPalette::Window, QColor(0, 0, 255));
        child->setPalette(inner);
        child->setGeometry(10, 10, 100, 60);

        const QImage image = parent.grab().toImage();
        if (kind == QLatin1String("panel")) {
            for (int x = 10; x < 110; ++x) {
                QCOMPARE(image.pixelColor(x, 10), QColor(255, 0, 0));
                QCOMPARE(image.pixelColor(x, 69), QColor(255, 0, 0));
            }
            QCOMPARE(static_cast<TvaqPanel *>(child)->frameShape(), QFrame::NoFrame);
        }
        // Never the child's own window colour; the group box's frame may tint.
        QVERIFY(image.pixelColor(60, 40).blue() < 50);
        if (kind != QLatin1String("group"))
            QCOMPARE(image.pixelColor(60, 40), QColor(255, 0, 0));
    }
};

VAQ_TEST_MAIN(TestActions)
#include "tst_actions.moc"
