/*
 * Pins down the text and byte forms in which numbers, dates and binary content are exchanged,
 * where a changed character would matter to a reader on the other side. Most tests are tables: a
 * _data function supplies rows and its partner runs the conversion, often in both directions.
 * Dates travel as TDateTime, a count of days with the time as fraction, and carry no zone. The
 * date tests therefore depend on the process time zone, which is set to Berlin before the first
 * test.
 */
#include "VaqTestMain.h"

#include "foundation/util/TDateTime.h"
#include "foundation/util/TextConvert.h"
#include "foundation/util/TextEncoding.h"
#include "foundation/util/TvaqDateTimeFunctions.h"
#include "foundation/util/TvaqStreamFunctions.h"
#include "foundation/util/TvaqTypUmwandlungFunction.h"

#include <QBuffer>
#include <QTemporaryDir>

namespace {

using vaqtest::useTimeZone;

// Builds a wall-clock value without a zone. Day 0 is 1899-12-30, so 1900-01-01 is 2.0 and a
// quarter day is 6:00.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return DateTimeValue::encodeDateTime(y, mo, d, h, mi, s, ms);
}

// Holds each byte value once, at the index equal to it. The zero byte comes first, so code that
// stops at a terminator would lose everything.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Values from 128 on may turn negative as char, but the stored bit pattern is the same.
    return bytes;
}

} // namespace

using F = TvaqTypUmwandlungFunction;

// The process time zone is the state shared by these tests: initTestCase sets it and
// xmlDateTimeWrite changes it for a while.
class TestWireForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots.
    void initTestCase()
    {
        useTimeZone("Europe/Berlin");
        // The default locale must use a decimal comma. The points expected by floatToStr then show
        // that its output doesn't follow the locale.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    // The rows describe fifteen significant digits, a decimal point and no trailing zeros after
    // it. Exponent form starts above 15 integer digits or below 0.00001, written as E without a
    // plus sign or leading zeros.
    void floatToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative half") << -0.5 << "-0.5";
        QTest::newRow("plain") << 123.456 << "123.456";
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("one third") << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("two thirds rounds") << 2.0 / 3.0 << "0.666666666666667";
        // The sum is 0.30000000000000004 as a double; rounded to fifteen digits the tail
        // disappears.
        QTest::newRow("binary noise removed") << 0.1 + 0.2 << "0.3";
        QTest::newRow("15 integer digits") << 999999999999999.0 << "999999999999999";
        QTest::newRow("16 integer digits") << 1e15 << "1E15";
        // Doubles lie 2 apart at this size, so the literal itself already becomes
        // 10000000000000000.
        QTest::newRow("rounds up to 16 digits") << 9999999999999999.0 << "1E16";
        // The digits after the fifteenth are 678, so the last one kept goes up from 5 to 6.
        QTest::newRow("large with fraction digits") << 123456789012345678.0 << "1.23456789012346E17";
        QTest::newRow("1E20") << 1e20 << "1E20";
        QTest::newRow("lower bound stays fixed") << 0.00001 << "0.00001";
        QTest::newRow("just above bound") << 0.00005 << "0.00005";
        // One decimal place below the limit, which itself stays in fixed form.
        QTest::newRow("below bound") << 0.000001 << "1E-6";
        QTest::newRow("negative small") << -1.5e-7 << "-1.5E-7";
        QTest::newRow("many decimals") << 1234567.125 << "1234567.125";
    }
    void floatToStr()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(F::vaqFloatToStr(value), text);
    }

    // Unreadable text must give the default, whatever the reason. Blanks around a number are
    // allowed, grouping is not.
    void strToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // -99 is the default passed in
        QTest::newRow("negative") << "-2.5" << -2.5;
        QTest::newRow("blank") << "  " << -99.0;
        QTest::newRow("empty") << "" << -99.0;
        // Refused although the default locale uses the comma as its decimal separator.
        QTest::newRow("comma is no separator") << "1,5" << -99.0;
        QTest::newRow("grouped") << "1,234.5" << -99.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("upper exponent negative") << "1E-6" << 1e-6;
        QTest::newRow("blanks around") << " 1.5 " << 1.5;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("plus sign") << "+3" << 3.0;
        QTest::newRow("letters") << "abc" << -99.0;
        QTest::newRow("trailing junk") << "12x" << -99.0;
        QTest::newRow("exponent without digits") << "1e" << -99.0;
        QTest::newRow("infinity") << "INF" << -99.0;
        // Above the largest double, about 1.8E308; the default is expected, not infinity.
        QTest::newRow("overflow") << "1e999" << -99.0;
    }
    void strToFloat()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(F::vaqStrToFloatDef(text, -99), expected);
    }

    // Fifteen digits can't restore each double exactly: 1/7 is written as 0.142857142857143.
    // Rounding there costs at most 5E-15 of the value, so the limit of 1E-14 leaves room for it.
    void floatTextRoundTrips()
    {
        const double values[] = {0.1, -1234.5678, 1.0 / 7.0, 98765.4321, 1e-9, 3.14159265358979, 1e300};
        for (double v : values) {
            const double back = F::vaqStrToFloat(F::vaqFloatToStr(v));
            QVERIFY2(qAbs(back - v) <= qAbs(v) * 1e-14, qPrintable(F::vaqFloatToStr(v)));
        }
        // The form without a default gives 0 for blank text.
        QCOMPARE(F::vaqStrToFloat("  "), 0.0);
    }

    // The caller names the separators. With the comma as decimal separator, "1.5" gives the
    // default and is read neither as 1.5 nor as 15.
    void strToFloatExt()
    {
        QCOMPARE(F::vaqStrToFloatDefExt("1,5", -1, QLatin1Char(','), QLatin1Char('.')), 1.5);
        QCOMPARE(F::vaqStrToFloatDefExt("1.5", -1, QLatin1Char(','), QLatin1Char('.')), -1.0);
        QCOMPARE(F::vaqStrToFloatDefExt(" ", -1, QLatin1Char(','), QLatin1Char('.')), -1.0);
    }

    // Blanks are accepted before the number but not after it, and both $ and 0x introduce
    // hexadecimal digits: $1F is 1 * 16 + 15 = 31.
    void integerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << true << 42;
        QTest::newRow("negative") << "-17" << true << -17;
        QTest::newRow("leading blanks") << "  7" << true << 7;
        QTest::newRow("dollar hex") << "$1F" << true << 31;
        QTest::newRow("0x hex") << "0x10" << true << 16;
        // Written as a subtraction because 2147483648 doesn't fit an int, and the minus sign would
        // be applied only after the literal.
        QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
        // One more than the largest 32-bit integer; it must be refused and not wrap round.
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("trailing junk") << "12x" << false << 0;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("decimal") << "1.0" << false << 0;
    }
    // Checks two forms of one conversion against each other: where tryToInteger returns no value,
    // toInteger must raise. The value column counts for valid rows only.
    void integerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const auto v = TextConvert::tryToInteger(text);
        QCOMPARE(v.has_value(), valid);
        if (valid)
            QCOMPARE(*v, value);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, TextConvert::toInteger(text));
    }

    // Accepts the words true and false in any of the letter cases listed, and numbers, where -1
    // counts as true. Empty text is an error, not false.
    void booleanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");  // -1: unreadable
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("lower false") << "false" << 0;
        QTest::newRow("upper TRUE") << "TRUE" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("yes") << "yes" << -1;
    }
    void booleanText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // Unreadable rows must raise, so they are sorted out before a result is compared.
        if (expected < 0)
            QVERIFY_THROWS_EXCEPTION(EConvertError, TextConvert::toBoolean(text));
        else
            QCOMPARE(TextConvert::toBoolean(text), expected == 1);
    }

    // Zero and negative values stand for no date and give zeros in each part, not a day in or
    // before 1899.
    void dateTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("dashed");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("no date") << 0.0 << "0000-00-00" << "00000000" << "0000-00-00 00:00:00.000";
        QTest::newRow("negative") << -3.5 << "0000-00-00" << "00000000" << "0000-00-00 00:00:00.000";
        // Two days after day 0, 1899-12-30.
        QTest::newRow("first day") << 2.0 << "1900-01-01" << "19000101" << "1900-01-01 00:00:00.000";
        QTest::newRow("with time") << at(2024, 3, 5, 14, 7, 9, 120) << "2024-03-05" << "20240305"
                                   << "2024-03-05 14:07:09.120";
        // One millisecond before midnight: rounding must not carry the date into the next year.
        QTest::newRow("last ms of day") << at(2024, 12, 31, 23, 59, 59, 999) << "2024-12-31" << "20241231"
                                        << "2024-12-31 23:59:59.999";
        // a wall-clock time that the local rules skip is still written as stored
        QTest::newRow("spring gap") << at(2024, 3, 31, 2, 30) << "2024-03-31" << "20240331"
                                    << "2024-03-31 02:30:00.000";
    }
    void dateTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, dashed);
        QFETCH(QString, compact);
        QFETCH(QString, stamp);
        QCOMPARE(F::DateToStrYYYY_MM_DD(value), dashed);
        QCOMPARE(F::DateToStrYYYYMMDD(value), compact);
        QCOMPARE(F::DateTimeToStrYYYY_MM_DD(value), stamp);
        // The quoted form is the dashed one inside single quotes, also when there is no date.
        QCOMPARE(F::DateToStrYYYY_MM_DD_Quoted(value), "'" + dashed + "'");
    }

    // Year, month and day are taken from fixed places, so the characters between them don't matter
    // but a missing leading zero does. What can't be read gives 0.0, the value dateTexts writes as
    // zeros.
    void readDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("valid") << "2024-03-05" << at(2024, 3, 5);
        QTest::newRow("leap day") << "2024-02-29" << at(2024, 2, 29);
        QTest::newRow("no such day") << "2024-02-30" << 0.0;
        QTest::newRow("separators unchecked") << "2024/03/05" << at(2024, 3, 5);
        QTest::newRow("time ignored") << "2024-03-05 10:00" << at(2024, 3, 5);
        QTest::newRow("short parts") << "2024-3-5" << 0.0;
        QTest::newRow("too short") << "2024-03" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "abcd-01-01" << 0.0;
        QTest::newRow("year zero") << "0000-00-00" << 0.0;
    }
    void readDate()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(F::StrToDateYYYY_MM_DD(text), expected);
        QString compact = text;
        // The first removal moves the second separator from index 7 to 6: 2024-03-05 becomes
        // 202403-05, then 20240305.
        compact.remove(4, 1).remove(6, 1);
        // Other lengths don't shrink to the eight characters of the compact form.
        if (text.size() == 10)
            QCOMPARE(F::StrToDateYYYYMMDD(compact), expected);
    }

    // The offset is the one the zone has on that date, not today's. Berlin gives +01:00 in March
    // and +02:00 in July. An offset of zero is written as Z, also for London in winter.
    void xmlDateTimeWrite_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("local");
        QTest::addColumn<QString>("text");
        QTest::newRow("Berlin winter") << QByteArray("Europe/Berlin") << at(2024, 3, 5, 14, 7, 9, 120)
                                       << "2024-03-05T14:07:09.120+01:00";
        QTest::newRow("Berlin summer") << QByteArray("Europe/Berlin") << at(2024, 7, 1, 8, 0, 0, 5)
                                       << "2024-07-01T08:00:00.005+02:00";
        QTest::newRow("UTC gives Z") << QByteArray("UTC") << at(2024, 7, 1, 8) << "2024-07-01T08:00:00.000Z";
        QTest::newRow("London winter gives Z") << QByteArray("Europe/London") << at(2024, 1, 10, 9)
                                               << "2024-01-10T09:00:00.000Z";
        QTest::newRow("New York") << QByteArray("America/New_York") << at(2024, 1, 15, 10)
                                  << "2024-01-15T10:00:00.000-05:00";
        QTest::newRow("half hour negative") << QByteArray("America/St_Johns") << at(2024, 1, 15, 10)
                                            << "2024-01-15T10:00:00.000-03:30";
        QTest::newRow("half hour positive") << QByteArray("Asia/Kolkata") << at(2024, 1, 15, 10)
                                            << "2024-01-15T10:00:00.000+05:30";
    }
    void xmlDateTimeWrite()
    {
        QFETCH(QByteArray, zone);
        QFETCH(double, local);
        QFETCH(QString, text);
        // The zone has to be set before either conversion, since both take the offset from it.
        useTimeZone(zone.constData());
        QCOMPARE(TvaqDateTimeFunctions::DateTimeToXmlTime(local), text);
        // The offset in the text is that of the current zone, so reading leads back to the same
        // wall-clock time.
        QCOMPARE(TvaqDateTimeFunctions::XmlTimeToDateTime(text), local);
        // The tests that follow expect Berlin again.
        useTimeZone("Europe/Berlin");
    }

    // Each text has two expected results: local time, and UTC when the second argument is true.
    void xmlDateTimeRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("local");
        QTest::addColumn<double>("utc");
        // read under Europe/Berlin
        QTest::newRow("Z") << "2024-03-05T13:07:09.120Z" << at(2024, 3, 5, 14, 7, 9, 120)
                           << at(2024, 3, 5, 13, 7, 9, 120);
        QTest::newRow("own offset") << "2024-03-05T14:07:09.120+01:00" << at(2024, 3, 5, 14, 7, 9, 120)
                                    << at(2024, 3, 5, 13, 7, 9, 120);
        // 08:00 at -04:00 is 12:00 UTC, and Berlin is two hours ahead in July.
        QTest::newRow("negative offset, summer") << "2024-07-01T08:00:00-04:00" << at(2024, 7, 1, 14)
                                                 << at(2024, 7, 1, 12);
        // 23:30 at -01:00 is 00:30 UTC on the next day, so the date changes too.
        QTest::newRow("crosses midnight") << "2024-01-01T23:30:00.000-01:00" << at(2024, 1, 2, 1, 30)
                                          << at(2024, 1, 2, 0, 30);
        QTest::newRow("no offset is local") << "2024-03-05T14:00:00" << at(2024, 3, 5, 14) << at(2024, 3, 5, 13);
        // Midnight in Berlin in winter is 23:00 UTC on the day before.
        QTest::newRow("date only") << "2024-03-05" << at(2024, 3, 5) << at(2024, 3, 4, 23);
        // Digits beyond the milliseconds are dropped: .1234567 counts as 123 ms.
        QTest::newRow("long fraction") << "2024-03-05T13:00:00.1234567Z" << at(2024, 3, 5, 14, 0, 0, 123)
                                       << at(2024, 3, 5, 13, 0, 0, 123);
    }
    void xmlDateTimeRead()
    {
        QFETCH(QString, text);
        QFETCH(double, local);
        QFETCH(double, utc);
        QCOMPARE(TvaqDateTimeFunctions::XmlTimeToDateTime(text), local);
        QCOMPARE(TvaqDateTimeFunctions::XmlTimeToDateTime(text, true), utc);
    }

    // Unlike StrToDateYYYY_MM_DD, which gives 0.0 for such input, this reader raises.
    void xmlDateTimeUnreadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "gestern";
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z";
        // The offset needs hours and minutes in full.
        QTest::newRow("bad offset") << "2024-01-01T00:00:00+1";
        QTest::newRow("german date") << "05.03.2024";
    }
    void xmlDateTimeUnreadable()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(EConvertError, TvaqDateTimeFunctions::XmlTimeToDateTime(text));
    }

    // Berlin is one hour ahead of UTC in winter and two in summer. No row lies in the hour
    // repeated in autumn, where one local time has two UTC times and the way back would be
    // ambiguous.
    void utcConversion_data()
    {
        QTest::addColumn<double>("local");
        QTest::addColumn<double>("utc");
        QTest::newRow("winter") << at(2024, 1, 15, 14) << at(2024, 1, 15, 13);
        QTest::newRow("summer") << at(2024, 7, 15, 14) << at(2024, 7, 15, 12);
        // 01:30 less two hours is 23:30 on the previous day.
        QTest::newRow("previous day") << at(2024, 7, 15, 1, 30) << at(2024, 7, 14, 23, 30);
    }
    void utcConversion()
    {
        QFETCH(double, local);
        QFETCH(double, utc);
        QCOMPARE(TvaqDateTimeFunctions::DateTimeToUTCDateTime(local), utc);
        QCOMPARE(TvaqDateTimeFunctions::UTCDateTimeToDateTime(utc), local);
    }

    void skippedLocalTime()
    {
        // 02:30 does not exist on that day in Berlin; it counts with the winter offset
        const TDateTime gap = at(2024, 3, 31, 2, 30);
        // With the winter offset 02:30 is 01:30 UTC. Summer time has begun by then, at 01:00 UTC,
        // so the same moment is written as 03:30+02:00. The plain date texts keep 02:30.
        QCOMPARE(TvaqDateTimeFunctions::DateTimeToXmlTime(gap), QStringLiteral("2024-03-31T03:30:00.000+02:00"));
        QCOMPARE(TvaqDateTimeFunctions::DateTimeToUTCDateTime(gap), at(2024, 3, 31, 1, 30));
    }

    void dateTimeValueBeforeBase()
    {
        // the fraction counts forward from midnight also before 1899-12-30
        const QDateTime dt = DateTimeValue::toQDateTime(-1.25);
        // The whole part -1 is one day before day 0 and .25 is 6:00 on that day. Plain arithmetic
        // on -1.25 would give 18:00 on the 28th.
        QCOMPARE(dt.date(), QDate(1899, 12, 29));
        QCOMPARE(dt.time(), QTime(6, 0));
        QCOMPARE(DateTimeValue::fromQDateTime(dt), -1.25);
        // A value that is no number gives an invalid QDateTime.
        QVERIFY(!DateTimeValue::toQDateTime(qQNaN()).isValid());
    }

    // Each byte must become one character and return as itself, including the few that
    // Windows-1252 leaves undefined. That makes it possible to carry binary content as text.
    void codePage()
    {
        const QByteArray bytes = allBytes();
        const QString text = Cp1252::decode(bytes);
        QCOMPARE(text.size(), 256);
        QCOMPARE(Cp1252::encode(text), bytes);
        // The euro sign tells this code page from Latin-1, where 0x80 is a control character.
        QCOMPARE(Cp1252::decode("\x80"), QStringLiteral("\u20AC"));
        QCOMPARE(Cp1252::decode("\xC4\xD6\xDC\xDF"), QStringLiteral("ÄÖÜß"));
        QCOMPARE(Cp1252::encode(QStringLiteral("€ Ä \u0152")), QByteArray("\x80 \xC4 \x8C"));
        // A character outside the code page becomes a question mark, so encoding it can't be
        // undone.
        QCOMPARE(Cp1252::encode(QStringLiteral("\u4E2D")), QByteArray("?"));
    }

    // A line has 76 characters, which hold 57 bytes: 57 / 3 * 4 = 76. For 100 bytes 43 remain, 15
    // groups of four or 60 characters. A full last line gets no break after it.
    void base64Lines_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lineLengths");
        // Splitting an empty text still gives one empty line.
        QTest::newRow("empty") << 0 << QList<int>{0};
        QTest::newRow("one line exactly") << 57 << QList<int>{76};
        QTest::newRow("100 bytes") << 100 << QList<int>{76, 60};
        QTest::newRow("three lines") << 171 << QList<int>{76, 76, 76};
        // The 58th byte stands alone and is padded to a full group of four.
        QTest::newRow("padding") << 58 << QList<int>{76, 4};
    }
    void base64Lines()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lineLengths);
        QByteArray bytes;
        // The product wraps at 256, which spreads the bytes over the whole range.
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(i * 7);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(size / 2);  // read from the start, whatever the position
        const QString text = TvaqStreamFunctions::StreamToBase64String(&buffer);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QList<int> lengths;
        for (const QString &line : lines)
            lengths << line.size();
        QCOMPARE(lengths, lineLengths);
        QVERIFY(!text.contains(QLatin1Char('\n')) || text.count(QStringLiteral("\r\n")) == lines.size() - 1);

        QByteArray back;
        QVERIFY(TvaqStreamFunctions::Base64ToBytes(text, back));
        QCOMPARE(back, bytes);
    }

    void base64AllBytes()
    {
        QByteArray bytes = allBytes();
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        const QString text = TvaqStreamFunctions::StreamToBase64String(&source);

        QByteArray target("prefix");
        QBuffer sink(&target);
        sink.open(QIODevice::ReadWrite);
        // Decoded bytes are written at the current position, so the sink is moved behind the
        // prefix first.
        sink.seek(target.size());
        QVERIFY(TvaqStreamFunctions::Base64StringToStream(text, &sink));
        QCOMPARE(target, "prefix" + allBytes());

        // line breaks in any place are ignored on input
        QString broken = text;
        broken.remove(QStringLiteral("\r\n"));
        // Position 10 is inside a group of four, so the decoder has to skip breaks before it forms
        // groups. A lone line feed is skipped as well.
        broken.insert(10, QStringLiteral("\r\n")).insert(50, QLatin1Char('\n'));
        QByteArray again;
        QVERIFY(TvaqStreamFunctions::Base64ToBytes(broken, again));
        QCOMPARE(again, allBytes());

        // binary content survives the trip through code-page text
        QCOMPARE(Cp1252::encode(TvaqStreamFunctions::StreamToString(&source)), allBytes());
    }

    void base64Invalid()
    {
        QByteArray target("keep");
        QBuffer sink(&target);
        sink.open(QIODevice::ReadWrite);
        // The sink stands at 0, so bytes written before the error was noticed would overwrite
        // "keep".
        QVERIFY(!TvaqStreamFunctions::Base64StringToStream(QStringLiteral("@@@@"), &sink));
        QVERIFY(!TvaqStreamFunctions::Base64StringToStream(QStringLiteral("QUJD"), nullptr));
        QCOMPARE(target, QByteArray("keep"));
    }

    // An empty text does nothing, not even move the position. Other text is written at the
    // position, after which the stream is back at 0.
    void stringToStream()
    {
        QByteArray data("xyz");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadWrite);
        buffer.seek(2);
        TvaqStreamFunctions::StringToStream(QString(), &buffer);
        QCOMPARE(buffer.pos(), 2);
        QCOMPARE(data, QByteArray("xyz"));

        // Position 3 is the end of the data, so the text is appended.
        buffer.seek(3);
        TvaqStreamFunctions::StringToStream(QStringLiteral("Ä€"), &buffer);
        QCOMPARE(buffer.pos(), 0);
        // Without an encoding argument the text is written in the code page, one byte for each of
        // the two characters.
        QCOMPARE(data, QByteArray("xyz\xC4\x80"));
        QCOMPARE(TvaqStreamFunctions::StreamToString(&buffer), QStringLiteral("xyzÄ€"));

        buffer.seek(buffer.size());
        // In UTF-8 the same letter takes two bytes, C3 84.
        TvaqStreamFunctions::StringToStream(QStringLiteral("Ä"), &buffer, TextEncoding::Utf8);
        QCOMPARE(data.right(2), QByteArray("\xC3\x84"));
        // A null stream reads as empty text.
        QCOMPARE(TvaqStreamFunctions::StreamToString(nullptr), QString());
    }

    void streamToFile()
    {
        QTemporaryDir dir;
        QByteArray bytes = allBytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The file must still hold all 256 bytes: the copy starts at the beginning, not at the
        // position.
        buffer.seek(100);
        const QString name = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TvaqStreamFunctions::StreamToFile(&buffer, name));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), allBytes());

        // a file that cannot be created is reported, not thrown
        QVERIFY(!TvaqStreamFunctions::StreamToFile(&buffer, dir.filePath(QStringLiteral("missing/doc.pdf"))));
        // The name belongs to the file just written. All its bytes are read back below, so a null
        // stream must not empty an existing file.
        QVERIFY(!TvaqStreamFunctions::StreamToFile(nullptr, name));

        QByteArray read;
        QBuffer target(&read);
        target.open(QIODevice::WriteOnly);
        QVERIFY(TvaqStreamFunctions::FileToStream(name, &target));
        QCOMPARE(read, allBytes());
        // A missing source is reported by the return value too.
        QVERIFY(!TvaqStreamFunctions::FileToStream(dir.filePath(QStringLiteral("none")), &target));
    }
};

VAQ_TEST_MAIN(TestWireForms)
#include "tst_wireforms.moc"
