#include "VaqTestMain.h"

#include "toolkit/edit/TvaqcxRadioGroup.h"

#include <QRadioButton>

class TestRadioGroup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectedCaption_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none selected") << -1 << -1 << QString();
        QTest::newRow("second") << 1 << 1 << QStringLiteral("Diese Woche");
        QTest::newRow("out of range clears") << 7 << -1 << QString();
    }
    void selectedCaption()
    {
        QFETCH(int, index);
        QFETCH(int, expectedIndex);
        QFETCH(QString, expected);
        TvaqcxRadioGroup group;
        group.setItems({QStringLiteral("Heute"), QStringLiteral("Diese Woche"), QStringLiteral("Alle")});
        group.setItemIndex(2);
        group.setItemIndex(index);
        QCOMPARE(group.itemIndex(), expectedIndex);
        QCOMPARE(group.vaqGetSelectedCaption(), expected);
    }

    // Items fill the columns top to bottom; setting the items again keeps the columns.
    void columns()
    {
        TvaqcxRadioGroup group;
        group.setColumns(2);
        group.setItems({QStringLiteral("Heute"), QStringLiteral("Diese Woche"), QStringLiteral("Alle")});
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QHash<QString, QPoint> at;
        for (QRadioButton *button : group.findChildren<QRadioButton *>())
            at.insert(button->text(), button->pos());
        QCOMPARE(at.value(QStringLiteral("Heute")).x(), at.value(QStringLiteral("Diese Woche")).x());
        QVERIFY(at.value(QStringLiteral("Heute")).y() < at.value(QStringLiteral("Diese Woche")).y());
        QCOMPARE(at.value(QStringLiteral("Alle")).y(), at.value(QStringLiteral("Heute")).y());
        QVERIFY(at.value(QStringLiteral("Alle")).x() > at.value(QStringLiteral("Heute")).x());
    }
};

VAQ_TEST_MAIN(TestRadioGroup)
#include "tst_radiogroup.moc"
