#include "VaqTestMain.h"

#include "foundation/util/TextConvert.h"
#include "foundation/util/TvaqComponentFunctions.h"
#include "foundation/util/TvaqStringFunctions.h"
#include "foundation/util/TvaqVariantFunctions.h"

using S = TvaqStringFunctions;
using V = TvaqVariantFunctions;

class TestTextFunctions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addToString_data()
    {
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("result");
        QTest::newRow("blank addition") << "a" << "  " << ";" << "a";
        QTest::newRow("empty original") << "" << "b" << ";" << "b";
        QTest::newRow("blank original") << "  " << "b" << ";" << "  b";
        QTest::newRow("no delimiter") << "a" << "b" << "" << "ab";
        QTest::newRow("joined") << "x = 1" << "y = 2" << " AND " << "x = 1 AND y = 2";
        QTest::newRow("addition kept untrimmed") << "a" << " b " << "," << "a, b ";
    }
    void addToString()
    {
        QFETCH(QString, org);
        QFETCH(QString, add);
        QFETCH(QString, delimiter);
        QFETCH(QString, result);
        QCOMPARE(S::AddToString(org, add, delimiter), result);
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("tokens");  // tokens 0..4
        QTest::newRow("three") << "a;b;c" << 3 << QStringList{"", "a", "b", "c", ""};
        QTest::newRow("trailing separator") << "a;b;" << 2 << QStringList{"", "a", "b", "", ""};
        QTest::newRow("empty in the middle") << "a;;c" << 1 << QStringList{"", "a", "", "c", ""};
        QTest::newRow("leading separator") << ";a" << 0 << QStringList{"", "", "a", "", ""};
        QTest::newRow("empty") << "" << 0 << QStringList{"", "", "", "", ""};
        QTest::newRow("single") << "abc" << 1 << QStringList{"", "abc", "", "", ""};
        QTest::newRow("two") << "a;b" << 2 << QStringList{"", "a", "b", "", ""};
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, tokens);
        const QChar sep(QLatin1Char(';'));
        QCOMPARE(S::StrTokenCount(text, sep), count);
        for (int i = 0; i < tokens.size(); ++i)
            QCOMPARE(S::StrTokenAt(text, sep, i), tokens[i]);
        QCOMPARE(S::StrTokenAt(text, sep, -1), QString());
    }

    void tokensBeyond16Bit()
    {
        const QString longToken(70000, QLatin1Char('x'));
        const QString text = longToken + QStringLiteral("\\b\\") + longToken + QStringLiteral("\\d");
        QCOMPARE(S::StrTokenCount(text, QLatin1Char('\\')), 4);
        QCOMPARE(S::StrTokenAt(text, QLatin1Char('\\'), 4), QStringLiteral("d"));
        QCOMPARE(S::StrTokenAt(text, QLatin1Char('\\'), 3).size(), 70000);
    }

    void base64Text()
    {
        const QString text = QStringLiteral("Grüße € 中");
        QCOMPARE(S::StringDecodeBase64(S::StringEncodeBas64(text)), text);
        QCOMPARE(S::StringDecodeBase64(QStringLiteral("***")), QString());
    }

    void uniqueName()
    {
        QObject form;
        QObject panel(&form);
        QObject a(&form), b(&panel);
        a.setObjectName(QStringLiteral("style1"));
        b.setObjectName(QStringLiteral("Style2"));
        QCOMPARE(TvaqComponentFunctions::UniqueName(&panel, QStringLiteral("style")), QStringLiteral("style3"));
        QCOMPARE(TvaqComponentFunctions::UniqueName(&form, QStringLiteral("style")), QStringLiteral("style2"));
        QCOMPARE(TvaqComponentFunctions::UniqueName(nullptr, QStringLiteral("style")), QStringLiteral("style1"));
    }

    void variantToStr_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "def";
        QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << "def";
        QTest::newRow("empty text") << QVariant(QString()) << "";
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << "abc";
        QTest::newRow("integer") << QVariant(-42) << "-42";
        QTest::newRow("float with locale separator") << QVariant(1.5) << "1,5";
        QTest::newRow("float digits") << QVariant(1.0 / 3.0) << "0,333333333333333";
        QTest::newRow("bool") << QVariant(true) << "True";
    }
    void variantToStr()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(V::vaqVarToStrDef(value, QStringLiteral("def")), text);
    }

    void variantToFloat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");  // default -1
        QTest::newRow("null") << QVariant() << -1.0;
        QTest::newRow("double") << QVariant(2.5) << 2.5;
        QTest::newRow("int") << QVariant(7) << 7.0;
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << -1.0;
        QTest::newRow("empty text") << QVariant(QString()) << -1.0;
        QTest::newRow("display text grouped") << QVariant(QStringLiteral("1.234,50")) << 1234.5;
        QTest::newRow("display text") << QVariant(QStringLiteral("-0,5")) << -0.5;
        QTest::newRow("invariant text") << QVariant(QStringLiteral("-2.5")) << -2.5;
        QTest::newRow("date") << QVariant(QDate(1900, 1, 1)) << 2.0;
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(1899, 12, 31), QTime(18, 0))) << 1.75;
    }
    void variantToFloat()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        QCOMPARE(V::vaqVarToFloatDef(value, -1), expected);
        QCOMPARE(V::vaqVarToDateTimeDef(value, -1), expected);
    }

    void variantToInt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");  // invalid: raises
        QTest::newRow("null") << QVariant() << QVariant(-1);
        QTest::newRow("int") << QVariant(12) << QVariant(12);
        QTest::newRow("int64 in range") << QVariant(qint64(-5)) << QVariant(-5);
        QTest::newRow("int64 too large") << QVariant(qint64(1) << 40) << QVariant();
        QTest::newRow("double half to even") << QVariant(2.5) << QVariant(2);
        QTest::newRow("text") << QVariant(QStringLiteral("42")) << QVariant(42);
        QTest::newRow("bad text") << QVariant(QStringLiteral("4x")) << QVariant();
        QTest::newRow("empty text") << QVariant(QString()) << QVariant();
    }
    void variantToInt()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        if (expected.isValid())
            QCOMPARE(V::vaqVarToIntDef(value, -1), expected.toInt());
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, V::vaqVarToIntDef(value, -1));
    }

    void variantToBool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");  // invalid: raises; default is true
        QTest::newRow("null") << QVariant() << QVariant(true);
        QTest::newRow("empty text") << QVariant(QString()) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("zero") << QVariant(0) << QVariant(false);
        QTest::newRow("text False") << QVariant(QStringLiteral("false")) << QVariant(false);
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << QVariant(true);
        QTest::newRow("bad text") << QVariant(QStringLiteral("ja")) << QVariant();
    }
    void variantToBool()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        if (expected.isValid())
            QCOMPARE(V::vaqVarToBoolDef(value, true), expected.toBool());
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, V::vaqVarToBoolDef(value, true));
        if (!value.isValid())
            QCOMPARE(V::vaqVarToBool(value), false);
    }
};

VAQ_TEST_MAIN(TestTextFunctions)
#include "tst_textfunctions.moc"
