#include "VaqTestMain.h"

#include <QLocale>

class TestSkeleton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void germanDefaultLocale()
    {
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }
};

VAQ_TEST_MAIN(TestSkeleton)
#include "tst_skeleton.moc"
