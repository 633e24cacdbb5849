#include "VaqTestMain.h"

#include "toolkit/edit/TvaqcxRadioGroup.h"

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
};

VAQ_TEST_MAIN(TestRadioGroup)
#include "tst_radiogroup.moc"
